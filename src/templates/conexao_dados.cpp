/*
 * Sends JSON requests as POST to the data server and turns each answer into either its success
 * object or a thrown ErroDados. pedir builds the pooler path for an operation, and the JSON form
 * of pedirEm serializes the body. The PedidoHttp form adds the address, the time-out and the
 * account's Authorization header, then runs the blocking call. After a 401 on a bearer session it
 * retries once, and it stores any session token the server returns.
 */
#include "templates/conexao_dados.h"

#include "templates/colunas_template.h"
#include "servicos/sessao_servidor.h"

#include "servicos/chamada_http.h"
#include "servicos/servico_usuario.h"

#include <QJsonDocument>
#include <QUrl>
#include <algorithm>

namespace {

// The list carries every template with its whole mapping text.
constexpr qint64 kLimiteResposta = qint64(512) * 1024 * 1024;

} // namespace

// The delegation gets whole seconds, at least one, and the body then restores the exact value:
// 2500 ms becomes 2 s in the delegation and 2500 ms again here.
ConexaoDados::ConexaoDados()
    : ConexaoDados(qEnvironmentVariable("PLANDORA_DADOS_URL", QStringLiteral("http://localhost:8135")),
                   std::max(1, TempoLimiteChamadaMs() / 1000))
{
    milissegundos_ = TempoLimiteChamadaMs();
}

ConexaoDados::ConexaoDados(QString url, int segundos) : url_(std::move(url)), milissegundos_(segundos * 1000)
{
    while (url_.endsWith(QLatin1Char('/')))
        url_.chop(1);
}

QJsonObject ConexaoDados::pedir(const QString &operacao, const QJsonObject &corpo) const
{
    const QUrl endereco(url_ + QLatin1Char('/') + QLatin1String(kPoolerDados) + QLatin1Char('/') + operacao);
    if (!endereco.isValid() || (endereco.scheme() != u"http" && endereco.scheme() != u"https"))
        throw ErroDados(QStringLiteral("Endereço do servidor de dados inválido: %1 (PLANDORA_DADOS_URL).").arg(url_));
    return pedirEm(QLatin1Char('/') + QLatin1String(kPoolerDados) + QLatin1Char('/') + operacao, corpo,
                   QStringLiteral("servidor de dados"), kLimiteResposta);
}

QJsonObject ConexaoDados::pedirEm(const QString &caminho, const QJsonObject &corpo, const QString &descricao,
                                  qint64 limite) const
{
    PedidoHttp pedido;
    pedido.corpo = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
    pedido.cabecalhos = {{"Content-Type", "application/json; charset=utf-8"}};
    pedido.limiteResposta = limite;
    return pedirEm(caminho, std::move(pedido), descricao);
}

QJsonObject ConexaoDados::pedirEm(const QString &caminho, PedidoHttp pedido, const QString &descricao) const
{
    const QUrl endereco(url_ + caminho);
    if (!endereco.isValid() || (endereco.scheme() != u"http" && endereco.scheme() != u"https"))
        throw ErroDados(QStringLiteral("Endereço inválido do %1: %2.").arg(descricao, url_));
    const QByteArray autorizacao = AutorizacaoPara(endereco);
    if (autorizacao.isEmpty())
        throw ErroDados(QStringLiteral("Entre com a sua conta antes de usar o %1.").arg(descricao));

    pedido.url = endereco;
    pedido.metodoPost = true;
    pedido.tempoLimiteMs = milissegundos_;
    pedido.descricao = descricao;
    // Notes the source's position before the first send so that a retry can rewind it; a source
    // that cannot seek back gets no retry.
    const qint64 inicio = pedido.fonte ? pedido.fonte->pos() : 0;
    pedido.cabecalhos.append({"Authorization", autorizacao});
    RespostaHttp resposta = ExecutarPedidoHttp(pedido);
    // A session the server no longer knows (expired, or another server): the account
    // proves itself again, once.
    if (resposta.falha.isEmpty() && resposta.status == 401 && autorizacao.startsWith("Bearer ")
        && (!pedido.fonte || pedido.fonte->seek(inicio))) {
        // Clears the stored session for that address, then replaces the last header (the
        // Authorization appended above) with one asked with false, for the single retry.
        GuardarSessao(endereco, {});
        pedido.cabecalhos.last().second = AutorizacaoPara(endereco, false);
        resposta = ExecutarPedidoHttp(pedido);
    }
    if (!resposta.falha.isEmpty())
        throw ErroDados(resposta.falha);
    if (const QByteArray token = resposta.cabecalho(kCabecalhoSessao); !token.isEmpty())
        GuardarSessao(endereco, token);
    // The body went to pedido.destino, so there is no JSON to read.
    if (pedido.destino && resposta.status == 200)
        return {};

    const QJsonDocument doc = QJsonDocument::fromJson(resposta.corpo);
    const QJsonObject objeto = doc.object();
    if (resposta.status == 200 && objeto.value(QStringLiteral("sucesso")).toBool())
        return objeto;
    // A text that is not ours (a proxy, another program on the port) is not shown as the server's word.
    const QString erro = objeto.value(QStringLiteral("erro")).toString();
    if (!erro.isEmpty())
        throw ErroDados(erro, resposta.status);
    // Without an erro text, a 200 that lacks sucesso true is reported with status 502, so
    // recusaDoPedido is false for it; other statuses pass through unchanged.
    throw ErroDados(
        QStringLiteral("Resposta inesperada do %1 em %2 (HTTP %3).").arg(descricao, url_).arg(resposta.status),
        resposta.status == 200 ? 502 : resposta.status);
}
