// plandora-lote conta: one sign-in message sent to the user service, its reply printed.
// The account comes from --email or PLANDORA_EMAIL and PLANDORA_SENHA, else the terminal.

#include "lote/aplicacao_rede.h"
#include "lote/conta_lote.h"
#include "lote/lote_comum.h"
#include "servicos/mensagens_usuario.h"
#include "servicos/servico_usuario.h"

int comandoConta(const QStringList &argumentos)
{
    if (argumentos.contains(QStringLiteral("--senha")))
        return usoErrado("--senha não é aceita (a linha de comando fica à vista de todos os usuários da máquina): "
                         "use PLANDORA_SENHA ou digite a senha quando for pedida");
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {"--email"}, {}, lidos, motivo, QStringLiteral("falta a OPERACAO")))
        return usoErrado(motivo);
    static const QHash<QString, QString> kOperacoes{{"consultar", OperacaoUsuario::Consulta},
                                                    {"cadastrar", OperacaoUsuario::Cadastro},
                                                    {"reenviar-email", OperacaoUsuario::ReenviaEmail}};
    const QString operacao = kOperacoes.value(lidos.arquivo);
    if (operacao.isEmpty())
        return usoErrado(QStringLiteral("operação desconhecida: ") + lidos.arquivo);
    const std::optional<ContaDigitada> conta = LerContaDoLote(lidos.valor("--email"));
    if (!conta)
        return 1;

    AplicacaoRede aplicacao; // the call waits in an event loop
    try {
        const QString resposta = ObterServicoUsuario()->getUser(MensagemUsuario(operacao, conta->email, conta->senha));
        return escreverSaida(resposta.toUtf8() + '\n') ? 0 : 1;
    } catch (const ErroServico &erro) {
        return falhaDoServidor(erro);
    }
}
