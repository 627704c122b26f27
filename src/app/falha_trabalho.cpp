/*
 * Turns a failure into the window's message: the exception's text from MensagemDaExcecao, followed
 * by a hint picked through CodigoDaExcecao for the write, user-service and data-server codes.
 */
#include "app/falha_trabalho.h"

QString DicaDoCodigo(CodigoErro codigo)
{
    switch (codigo) {
    case CodigoErro::Gravacao:
        return QStringLiteral("Nada foi gravado. Verifique se a pasta existe, se há espaço no disco e se é "
                              "permitido gravar nela.");
    case CodigoErro::Servico:
        return QStringLiteral("Verifique a conexão com a internet e tente de novo; se continuar, o serviço de "
                              "usuários pode estar fora do ar.");
    case CodigoErro::Dados:
        return QStringLiteral("Verifique a conexão com o servidor e tente de novo; se continuar, o servidor pode "
                              "estar fora do ar.");
    // Any other code gets no hint, and the text stands alone.
    default:
        return {};
    }
}

QString TextoDaFalha(std::exception_ptr falha)
{
    try {
        std::rethrow_exception(falha);
    } catch (const std::exception &erro) {
        const QString dica = DicaDoCodigo(CodigoDaExcecao(erro));
        const QString texto = MensagemDaExcecao(erro);
        // The hint follows the text after a blank line, as "texto\n\ndica".
        return dica.isEmpty() ? texto : texto + QStringLiteral("\n\n") + dica;
    } catch (...) {
        return QStringLiteral("Falha inesperada: nada foi alterado.");
    }
}
