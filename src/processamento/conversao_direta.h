#pragma once
// Delimited text converted straight from its text, without building the input grid: the
// mapping table becomes a plan once, from the first record, and the records go through it
// on every core, read a window at a time (memory does not grow with the file). The lines
// are those that loading the grid and running the plan over it give.

#include "entrada/fonte_texto.h"
#include "layout/tabela_mapeamento.h"
#include "processamento/controle_execucao.h"
#include "processamento/gerador_saida.h"
#include "processamento/gravacao_paralela.h"
#include "processamento/leitor_de_registros.h"

#include <QIODevice>
#include <QStringList>

// Whether the plan can stand for the grid: every mapping row names its field. (A row
// without a name takes the unnamed columns, which only a record longer than the header
// creates; the grid knows them, the header line does not.)
bool ConversaoDiretaPossivel(const TabelaMapeamento &config);

struct OpcoesConversao {
    bool semCabecalho = false;          // the first record is data too (its fields still name the columns)
    bool utf8 = false;                  // UTF-8 with a byte-order mark rather than the code page
    std::size_t janela = kJanelaLeitura; // the bytes read at a time
};

struct ResultadoConversao {
    DesfechoGravacao desfecho = DesfechoGravacao::Gravada;
    std::size_t registros = 0; // the records read after the first (all of them with semCabecalho)
    QStringList avisos;        // the notices a grid load would give (a quote that never closes)
};

// Writes the output of the text of fonte to destino as a text file holds it. In the code
// page, a character that does not fit stops the writing (DesfechoGravacao::ForaDaPagina).
// Bytes taken for UTF-8 that are not stop it with DesfechoGravacao::ForaDoUtf8: the
// caller calls fonte.foraDoUtf8() and writes again (nothing else is thrown for them, and
// what went to destino is to be thrown away). Throws ErroEntrada for what the grid load
// refuses ("File is empty" for an empty text), ErroProcessamento when a mapping row's
// field is not among the first record's, ErroFormatacao when a mask cannot work or a value
// does not fit its mask (the failure the column-by-column run meets first, found by
// reading the text again), and ExecucaoInterrompida when controle asks it to stop.
// controle hears how far the reading got.
ResultadoConversao ConverterTextoDireto(const FonteTexto &fonte, const TabelaMapeamento &config,
                                        const ParametrosSaida &parametros, QIODevice &destino,
                                        const OpcoesConversao &opcoes = {}, const ControleExecucao &controle = {});
