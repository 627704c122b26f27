/*
 * Turns any exception into the text and code the edges show. ErroPlandora carries its own,
 * bad_alloc gets the fixed out-of-memory text and SemMemoria, and anything else gets its what()
 * and Processamento.
 */
#include "nucleo/erro.h"

#include <new>

ErroPlandora::ErroPlandora(CodigoErro codigo, const QString &mensagem)
    : std::runtime_error(mensagem.toStdString()), codigo_(codigo), mensagem_(mensagem)
{
}

QString TextoSemMemoria() { return QStringLiteral("Memória insuficiente para concluir a operação."); }

QString MensagemDaExcecao(const std::exception &erro)
{
    if (const auto *nosso = dynamic_cast<const ErroPlandora *>(&erro))
        return nosso->mensagem();
    if (dynamic_cast<const std::bad_alloc *>(&erro))
        return TextoSemMemoria();
    return QString::fromUtf8(erro.what());
}

CodigoErro CodigoDaExcecao(const std::exception &erro)
{
    if (const auto *nosso = dynamic_cast<const ErroPlandora *>(&erro))
        return nosso->codigo();
    if (dynamic_cast<const std::bad_alloc *>(&erro))
        return CodigoErro::SemMemoria;
    return CodigoErro::Processamento;
}
