#pragma once
// A processing run without a window: the options as the output toolbar gives them, the
// reshaping and the generated lines, the output grid of EXCEL output, and the files.

#include "processamento/gerador_saida.h"
#include "grade/grid_dados.h"
#include "layout/tabela_mapeamento.h"
#include "processamento/texto_saida.h"
#include "processamento/plano_mapeamento.h"

#include <QString>
#include <functional>

namespace ArquivoSaida {
inline const QString Texto = QStringLiteral("SaidaTexto.txt");
inline const QString Sql = QStringLiteral("SaidaTexto.sql");
inline const QString Excel = QStringLiteral("SaidaExcel.xls");
inline const QString Intermediario = QStringLiteral("abc.csv");
} // namespace ArquivoSaida

// The items of the separator and delimiter combos; item 0 is the caption and means the
// default ("," and no delimiter).
QString SeparadorDoItem(int indice);
QString DelimitadorDoItem(int indice);

// What stops a run before it starts for these options: SQL output without a table name.
// A null text when nothing does.
QString RecusaDosParametros(const ParametrosSaida &parametros);

// The file a save of formato writes, in the documents folder; empty for formats that are
// saved to no file.
QString ArquivoDoFormato(FormatoSaida formato);

// "Arquivo salvo com sucesso em: " and the path; a note when the text went as UTF-8,
// and the sheets' names when an output was split into several.
QString MensagemArquivoSalvo(const QString &caminho, bool utf8ComBom, const QStringList &folhasDivididas = {});
