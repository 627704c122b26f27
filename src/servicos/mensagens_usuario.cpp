/*
 * Builds the "|"-joined messages for the user service and strips the leading part from its
 * replies.
 */
#include "servicos/mensagens_usuario.h"

#include "servicos/biblioteca.h"

QString MensagemUsuario(const QString &Operacao, const QString &email, const QString &senha)
{
    const QChar barra = QLatin1Char('|');
    if (Operacao == OperacaoUsuario::Consulta)
        return GerarMD5(email) + barra + GerarMD5(senha) + barra + Operacao;
    if (Operacao == OperacaoUsuario::Cadastro || Operacao == OperacaoUsuario::ReenviaEmail)
        return email + barra + GerarMD5(senha) + barra + Operacao;
    return {};
}

QString MensagemMovimento(const QString &EmailLogin, const QString &formatoEntrada, const QString &formatoSaida)
{
    return EmailLogin + QLatin1Char('|') + formatoEntrada + QLatin1String("|MOVIMENTO|") + formatoSaida;
}

QString TextoDaResposta(const QString &resposta)
{
    const qsizetype barra = resposta.indexOf(QLatin1Char('|'));
    // Only the first "|" splits, so "X|a|b" gives "a|b".
    return barra < 0 ? resposta : resposta.mid(barra + 1);
}
