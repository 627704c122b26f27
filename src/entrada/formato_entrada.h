#pragma once
// The five input formats: their codes, their error messages, and filling a grid from a
// file as the input command of each format does. Inside the engine a format is an
// enum; its text code only at the edges (the window's state, templates, the command line).

#include "grade/grid_dados.h"
#include "entrada/leitura_texto.h"
#include "entrada/texto_delimitado.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

enum class FormatoEntrada {
    Texto,
    Excel,
    Sql,
    Json,
    Xml,
};

// The format's code: "TEXT", "EXCEL", "SQL", "JSON" or "XML".
QString CodigoFormato(FormatoEntrada formato);
// The format of a code; nothing when the code names no input format.
std::optional<FormatoEntrada> FormatoEntradaDoCodigo(const QString &codigo);

// "Ocorreu um erro ao tentar processar o arquivo ..." for the format, CR CR, the error.
QString MensagemErroEntrada(FormatoEntrada formato, const QString &erro);

// The format an extension suggests: .csv .txt TEXT, .xls .xlsx EXCEL, .sql SQL, .json
// JSON, .xml XML, anything else TEXT.
FormatoEntrada FormatoPorExtensao(const QString &caminho);

// Grid part of the TEXT load: letter labels, no rows and no columns, the file read in.
// Returns the file's text, for the raw text area; avisos, when given, gets the notices.
TextoArquivo CarregarEntradaTexto(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso = {},
                                  QStringList *avisos = nullptr);

// Grid part of the EXCEL load: letter labels, cells cleared, the first sheet read in.
void CarregarEntradaExcel(GridDados &grade, const QString &caminho, const QLocale &locale = QLocale(),
                          const FuncaoProgresso &progresso = {});

// What a load has to say besides the grid: notices for the user (nothing lost, but
// something worth knowing), and whether the grid was filled at all (an SQL file without
// insert statements leaves it as it was).
struct ResultadoCarga {
    QStringList avisos;
    bool gradePreenchida = true;
};

// Fills grade from caminho as the input command of formato does. Throws ErroEntrada.
ResultadoCarga CarregarGradeEntrada(GridDados &grade, const QString &caminho, FormatoEntrada formato,
                                    const FuncaoProgresso &progresso = {});
