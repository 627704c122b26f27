#pragma once
// The five input formats: their codes, their error messages, and filling a grid from a
// file as the input command of each format does.

#include "grade/grid_dados.h"
#include "entrada/leitura_texto.h"
#include "entrada/texto_delimitado.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace FormatoEntrada {
inline const QString Texto = QStringLiteral("TEXT");
inline const QString Excel = QStringLiteral("EXCEL");
inline const QString Sql = QStringLiteral("SQL");
inline const QString Json = QStringLiteral("JSON");
inline const QString Xml = QStringLiteral("XML");
} // namespace FormatoEntrada

// "Ocorreu um erro ao tentar processar o arquivo ..." for the format, CR CR, the error.
QString MensagemErroEntrada(const QString &formato, const QString &erro);

// The format an extension suggests: .csv .txt TEXT, .xls EXCEL, .sql SQL, .json JSON,
// .xml XML, anything else TEXT.
QString FormatoPorExtensao(const QString &caminho);

// Grid part of the TEXT load: letter labels, no rows and no columns, the file read in.
// Returns the file's text, for the raw text area.
TextoArquivo CarregarEntradaTexto(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso = {});

// Grid part of the EXCEL load: letter labels, cells cleared, the first sheet read in.
void CarregarEntradaExcel(GridDados &grade, const QString &caminho, const QLocale &locale = QLocale());

// What a load has to say besides the grid: notices for the user (nothing lost, but
// something worth knowing), and whether the grid was filled at all (an SQL file without
// insert statements leaves it as it was).
struct ResultadoCarga {
    QStringList avisos;
    bool gradePreenchida = true;
};

// Fills grade from caminho as the input command of formato does. Throws ErroEntrada.
ResultadoCarga CarregarGradeEntrada(GridDados &grade, const QString &caminho, const QString &formato,
                                    const FuncaoProgresso &progresso = {});
