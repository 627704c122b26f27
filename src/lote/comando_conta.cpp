// plandora-lote conta: one sign-in message sent to the user service, its reply printed.

#include "lote/lote_comum.h"
#include "servicos/mensagens_usuario.h"
#include "servicos/servico_usuario.h"

#include <QCoreApplication>

int comandoConta(const QStringList &argumentos)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {"--email", "--senha"}, {}, lidos, motivo, QStringLiteral("falta a OPERACAO")))
        return usoErrado(motivo);
    static const QHash<QString, QString> kOperacoes{{"consultar", OperacaoUsuario::Consulta},
                                                    {"cadastrar", OperacaoUsuario::Cadastro},
                                                    {"reenviar-email", OperacaoUsuario::ReenviaEmail}};
    const QString operacao = kOperacoes.value(lidos.arquivo);
    if (operacao.isEmpty())
        return usoErrado(QStringLiteral("operação desconhecida: ") + lidos.arquivo);
    if (!lidos.valores.contains("--email") || !lidos.valores.contains("--senha"))
        return usoErrado("conta precisa de --email e --senha");

    // The call waits in an event loop.
    int argc = 1;
    char nome[] = "plandora-lote";
    char *argv[] = {nome, nullptr};
    QCoreApplication aplicacao(argc, argv);
    try {
        const QString resposta =
            ObterServicoUsuario()->getUser(MensagemUsuario(operacao, lidos.valor("--email"), lidos.valor("--senha")));
        return escreverSaida(resposta.toUtf8() + '\n') ? 0 : 1;
    } catch (const ErroServico &erro) {
        escreverErro(erro.mensagem());
        return 1;
    }
}
