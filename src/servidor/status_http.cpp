/*
 * Maps the program's error codes and caught exceptions to an HTTP status, a text the client may
 * see and a detail meant for the log.
 */
#include "servidor/status_http.h"

#include <new>

int StatusHttpDoErro(CodigoErro codigo)
{
    switch (codigo) {
    case CodigoErro::Pedido:
        return 400;
    case CodigoErro::Proibido:
        return 403;
    case CodigoErro::Inexistente:
        return 404;
    case CodigoErro::Conflito:
        return 409;
    case CodigoErro::GrandeDemais:
        return 413;
    case CodigoErro::Entrada:
    case CodigoErro::Formatacao:
    case CodigoErro::Processamento:
        return 422; // the user's file or template cannot be processed
    case CodigoErro::Servico:
    case CodigoErro::Dados:
        return 502;
    case CodigoErro::Armazem:
    case CodigoErro::SemMemoria:
        return 503;
    case CodigoErro::Gravacao:
        return 507;
    }
    // A code value outside the listed cases gives 500.
    return 500;
}

FalhaHttp FalhaDaExcecao(const std::exception &erro)
{
    const QString detalhe = MensagemDaExcecao(erro);
    // Out of memory is answered as 503, the same status as a busy store.
    if (dynamic_cast<const std::bad_alloc *>(&erro))
        return {503, TextoSemMemoria(), detalhe};
    const auto *nosso = dynamic_cast<const ErroPlandora *>(&erro);
    // Foreign exceptions get a generic text; their own message stays in the detail.
    if (!nosso)
        return {500, QStringLiteral("Falha interna do servidor; nada foi gravado. Tente de novo mais tarde."), detalhe};
    const int status = StatusHttpDoErro(nosso->codigo());
    // A store failure shows a fixed text instead of its own message.
    if (nosso->codigo() == CodigoErro::Armazem)
        return {status,
                QStringLiteral("O banco de dados do servidor falhou ou não responde; nada foi gravado. "
                               "Tente de novo mais tarde."),
                detalhe};
    return {status, nosso->mensagem(), detalhe};
}

FalhaHttp FalhaDoErro(std::exception_ptr erro)
{
    try {
        // A null pointer or a non-std exception falls through to FalhaDesconhecida.
        if (erro)
            std::rethrow_exception(erro);
    } catch (const std::exception &e) {
        return FalhaDaExcecao(e);
    } catch (...) {
    }
    return FalhaDesconhecida();
}

FalhaHttp FalhaDesconhecida()
{
    return {500, QStringLiteral("Falha interna do servidor; nada foi gravado. Tente de novo mais tarde."),
            QStringLiteral("exceção desconhecida")};
}
