#pragma once
// How a failure reaches a client of the server: the HTTP status comes from the error's
// code, here and nowhere else, and the text is the error's own, except for failures whose
// details belong in the log and not in an answer (the database's own words, an unexpected
// exception).

#include "nucleo/erro.h"

#include <QString>
#include <exception>

// A request the server refuses; the code says why (Pedido for a malformed one, Inexistente,
// Conflito, Proibido, GrandeDemais) and so its status.
class ErroPedido : public ErroPlandora {
public:
    explicit ErroPedido(const QString &mensagem, CodigoErro codigo = CodigoErro::Pedido)
        : ErroPlandora(codigo, mensagem)
    {
    }
};

// A file the server writes for itself (a temporary file, the outbox) could not be written.
class ErroEscrita : public ErroPlandora {
public:
    explicit ErroEscrita(const QString &mensagem) : ErroPlandora(CodigoErro::Gravacao, mensagem) {}
};

int StatusHttpDoErro(CodigoErro codigo);

struct FalhaHttp {
    int status = 500;
    QString texto;   // for the client
    QString detalhe; // for the log
};

// The status and texts of any exception a request handler let out.
FalhaHttp FalhaDaExcecao(const std::exception &erro);
// Of something thrown that is not an exception.
FalhaHttp FalhaDesconhecida();
// Of whatever erro holds.
FalhaHttp FalhaDoErro(std::exception_ptr erro);
