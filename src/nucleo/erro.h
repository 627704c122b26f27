#pragma once
// The base of every error of the engine: what kind of failure it is and the text the user
// sees, as it is. The edges (the window, plandora-lote, the server) turn it into a message
// box, an exit status or an answer; the workbook library keeps its own error, mapped where
// the engine calls it.

#include <QString>
#include <stdexcept>

enum class CodigoErro {
    Entrada,       // an input file could not be read
    Formatacao,    // a mask could not format a value
    Processamento, // a run could not be done (mapping, writing)
    Servico,       // a call to the user service failed
    Dados,         // a call to the data or event server failed
    Armazem,       // the server's store failed
    Pedido,        // the server refuses a request
    SemMemoria,    // memory ran out
    Gravacao,      // a file could not be written: the disk or folder failed, not the input
    Inexistente,   // what a request names is not there
    Conflito,      // a request clashes with what is stored (a name taken, an ambiguous name)
    Proibido,      // a request touches what its sender may not change
    GrandeDemais,  // a request is larger than the server takes
};

class ErroPlandora : public std::runtime_error {
public:
    ErroPlandora(CodigoErro codigo, const QString &mensagem);
    CodigoErro codigo() const { return codigo_; }
    // The text to show the user; what() holds it in UTF-8.
    const QString &mensagem() const { return mensagem_; }

private:
    CodigoErro codigo_;
    QString mensagem_;
};

// The one text shown when memory runs out.
QString TextoSemMemoria();

// The text of an exception: the message of the program's errors, TextoSemMemoria() when
// memory ran out, what() of any other.
QString MensagemDaExcecao(const std::exception &erro);

// The code of an exception: the program's errors carry theirs; memory running out is
// SemMemoria; anything else is taken for a failure of the run itself (Processamento).
CodigoErro CodigoDaExcecao(const std::exception &erro);

// Runs passo and gives back the text of what it threw (MensagemDaExcecao); a null text when
// it went well.
template <typename Passo>
QString FalhaDoPasso(Passo &&passo)
{
    try {
        passo();
    } catch (const std::exception &erro) {
        return MensagemDaExcecao(erro);
    }
    return {};
}
