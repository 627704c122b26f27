#pragma once
// Delimited text converted straight from its text, without building the input grid: the
// mapping table becomes a plan once, from the header line, and the records go through it
// on every core. The lines are those that loading the grid and running the plan over it
// give.

#include "processamento/gerador_saida.h"
#include "processamento/gravacao_paralela.h"
#include "layout/tabela_mapeamento.h"

#include <QIODevice>
#include <QStringList>
#include <functional>
#include <string_view>

// Whether the plan can stand for the grid: every mapping row names its field. (A row
// without a name takes the unnamed columns, which only a record longer than the header
// creates; the grid knows them, the header line does not.)
bool ConversaoDiretaPossivel(const TabelaMapeamento &config);

// Writes the output of the delimited text (UTF-8, as LerArquivoTexto gives it) to destino
// as a text file holds it. In the code page, a character that does not fit stops the
// writing (DesfechoGravacao::ForaDaPagina). Throws ErroEntrada for what the
// grid load refuses, ErroProcessamento when a mapping row's field is not in the header
// line (VerificarCamposDaEntrada), and ErroFormatacao when a mask cannot work or a value
// does not fit its mask (the failure the column-by-column run meets first).
// avisos, when given, gets the notices a grid load would give (quotes that never close).
// verificarUtf8: texto is bytes taken for UTF-8 unchecked; each piece is checked before it
// is used, and DesfechoGravacao::ForaDoUtf8 tells that some are not (nothing else is
// thrown for such a text, and what went to destino is to be thrown away).
DesfechoGravacao ConverterTextoDireto(std::string_view texto, const TabelaMapeamento &config,
                                      const ParametrosSaida &parametros, bool semCabecalho, QIODevice &destino,
                                      bool utf8, const std::function<void(int porMil)> &progresso = {},
                                      bool verificarUtf8 = false, QStringList *avisos = nullptr);
