#pragma once
// One run of a file into the lines of text or SQL output: the file read as its format
// (delimited text with a full mapping goes straight from its text, anything else through
// the input grid), its records through the mapping plan, the lines into a file that can
// start again: in the code page first and, only when a character does not fit, once more
// as UTF-8 with a byte-order mark.

#include "entrada/formato_entrada.h"
#include "entrada/registros_aninhados.h"
#include "layout/tabela_mapeamento.h"
#include "processamento/controle_execucao.h"
#include "processamento/gerador_saida.h"
#include "processamento/leitor_de_registros.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

struct EntradaArquivo {
    QString caminho;
    FormatoEntrada formato = FormatoEntrada::Texto;
    RegistrosAninhados registros; // a nested XML or JSON reading, when active
};

struct ResultadoExecucao {
    qsizetype registros = 0; // the records read (the line of names aside)
    QStringList avisos;      // what the load had to say (a quote that never closes)
    bool utf8 = false;       // written as UTF-8: a character did not fit the code page
};

// Whether a file of formato goes straight from its text, without the grid: delimited
// text whose every mapping row names its field.
bool ExecucaoSemGrade(FormatoEntrada formato, const TabelaMapeamento &config);

// config: the mapping table; an empty one is built from the input, as choosing an output
// format does. The records start after the line of names (no header step). destino is
// emptied before each try. Throws ErroEntrada (the file, or a file without records),
// ErroProcessamento (a mapping row's field the input lacks), ErroFormatacao (a value its
// mask cannot take) and ErroGravacao (destino refused the bytes). Delimited text going
// straight from its text is read a window at a time (janela bytes), never whole; controle
// hears how far the reading got and may ask the run to stop, at its next block (through
// the grid: once the file is loaded). It then throws ExecucaoInterrompida, and what went
// to destino is to be thrown away.
ResultadoExecucao ExecutarArquivoEmTexto(const EntradaArquivo &entrada, TabelaMapeamento &config,
                                         const ParametrosSaida &parametros, QFileDevice &destino,
                                         const ControleExecucao &controle = {}, std::size_t janela = kJanelaLeitura);
