#pragma once
// One run of a file into the lines of text or SQL output: the file read as its format
// (delimited text with a full mapping goes straight from its text, anything else through
// the input grid), its records through the mapping plan, the lines into a destination that
// can start again: in the code page first and, only when a character does not fit, once
// more as UTF-8 with a byte-order mark.

#include "entrada/formato_entrada.h"
#include "entrada/registros_aninhados.h"
#include "layout/tabela_mapeamento.h"
#include "processamento/controle_execucao.h"
#include "processamento/gravacao_paralela.h"
#include "processamento/gerador_saida.h"
#include "processamento/leitor_de_registros.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <utility>

struct EntradaArquivo {
    EntradaArquivo() = default;
    EntradaArquivo(QString caminho_, FormatoEntrada formato_, RegistrosAninhados registros_ = {})
        : caminho(std::move(caminho_)), formato(formato_), registros(std::move(registros_))
    {
    }

    QString caminho;
    FormatoEntrada formato = FormatoEntrada::Texto;
    RegistrosAninhados registros; // a nested XML or JSON reading, when active
    QStringList seguintes;        // more files of the nested reading, after caminho, as one input
    bool semCabecalho = false;    // the first line is a record, not the field names
    // The text is read through once first to tell whether it is UTF-8, for a destination
    // that cannot start again once it sent bytes (standard output).
    bool decidirCodificacaoAntes = false;
};

// Where the lines of a run go. Each try starts from nothing: a text found not to be UTF-8
// after all starts again, and so does a run whose lines do not fit the code page (then as
// UTF-8 with a byte-order mark).
class DestinoDaExecucao {
public:
    virtual ~DestinoDaExecucao() = default;
    struct Tentativa {
        QIODevice &saida;
        bool utf8; // the engine writes UTF-8 with its mark (else the code page)
    };
    // The device of a new try, empty. emUtf8: the lines did not fit the code page. Throws
    // ErroGravacao when the destination cannot start (again).
    virtual Tentativa comecar(bool emUtf8) = 0;
    // The try ended as desfecho; what the destination makes of it (a failed flush is a
    // FalhaDeEscrita, a recoding that met a character out of its page a ForaDaPagina).
    virtual DesfechoGravacao terminar(DesfechoGravacao desfecho) = 0;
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
// format does. Throws ErroEntrada (the file, or a file without records),
// ErroProcessamento (a mapping row's field the input lacks), ErroFormatacao (a value its
// mask cannot take) and ErroGravacao (destino refused the bytes). Delimited text going
// straight from its text is read a window at a time (janela bytes), never whole; controle
// hears how far the reading got and may ask the run to stop, at its next block (through
// the grid: once the file is loaded). It then throws ExecucaoInterrompida, and what went
// to destino is to be thrown away.
// The records start after the line of names unless entrada.semCabecalho; the progress of a
// load into the grid takes the first half of the run.
ResultadoExecucao ExecutarArquivoEmTexto(const EntradaArquivo &entrada, TabelaMapeamento &config,
                                         const ParametrosSaida &parametros, DestinoDaExecucao &destino,
                                         const ControleExecucao &controle = {}, std::size_t janela = kJanelaLeitura);
// The same into a file that is emptied before each try.
ResultadoExecucao ExecutarArquivoEmTexto(const EntradaArquivo &entrada, TabelaMapeamento &config,
                                         const ParametrosSaida &parametros, QFileDevice &destino,
                                         const ControleExecucao &controle = {}, std::size_t janela = kJanelaLeitura);
