/*
 * Talks to the events server through a ConexaoDados of its own, under the /eventos/ path. Address
 * checks, credentials, the session retry and error handling are therefore those of pedirEm. Each
 * call fills a PedidoHttp with its own body handling: uploads are read from the file as they go,
 * and downloads are written to the destination device.
 */
#include "templates/conexao_eventos.h"

#include "servicos/chamada_http.h"
#include "servicos/servico_usuario.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QLocale>
#include <QUrl>
#include <algorithm>

namespace {

// The JSON answers (files come as raw bytes, straight to their destination).
constexpr qint64 kLimiteResposta = qint64(16) * 1024 * 1024;

const QString kDescricao = QStringLiteral("servidor de eventos");

QString caminho(const char *evento) { return QStringLiteral("/eventos/") + QLatin1String(evento); }

} // namespace

// The time-out is in whole seconds, never under 60: a PLANDORA_TIMEOUT of 30000 ms gives 60 s, and
// one of 120000 ms gives 120 s.
ConexaoEventos::ConexaoEventos()
    : conexao_(qEnvironmentVariable("PLANDORA_EVENTOS_URL", QStringLiteral("http://localhost:8136")),
               std::max(60, TempoLimiteChamadaMs() / 1000))
{
}

QString ConexaoEventos::enviar(const QString &nome, QIODevice &arquivo, const QString &idTemplate,
                               const ProgressoTransferencia &progresso, std::stop_token parar) const
{
    PedidoHttp pedido;
    pedido.parar = std::move(parar);
    pedido.fonte = &arquivo;
    pedido.cabecalhos = {{"Content-Type", "application/octet-stream"}};
    pedido.progresso = progresso;
    pedido.limiteResposta = kLimiteResposta;
    // The sender's locale goes along: the server formats dates and numbers as this program would.
    const QString consulta = QStringLiteral("?Arquivo=%1&Diretorio=&IdTemplate=%2&Locale=%3")
                                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(nome)),
                                      QString::fromLatin1(QUrl::toPercentEncoding(idTemplate)),
                                      QString::fromLatin1(QUrl::toPercentEncoding(QLocale().name())));
    // Returns the answer's "Result" text; a missing key gives an empty string.
    return conexao_.pedirEm(caminho("SendReplicationFile") + consulta, std::move(pedido), kDescricao)
        .value(QStringLiteral("Result"))
        .toString();
}

void ConexaoEventos::baixar(const QString &nome, QIODevice &destino, const ProgressoTransferencia &progresso,
                            std::stop_token parar) const
{
    PedidoHttp pedido;
    pedido.parar = std::move(parar);
    pedido.corpo = QJsonDocument(QJsonObject{{QStringLiteral("Arquivo"), nome}}).toJson(QJsonDocument::Compact);
    pedido.cabecalhos = {{"Content-Type", "application/json; charset=utf-8"}, {"Accept", "application/octet-stream"}};
    pedido.destino = &destino;
    pedido.progresso = progresso;
    pedido.limiteResposta = kLimiteResposta;
    // With destino set, a 200 answer's bytes go to the device and pedirEm returns an empty object,
    // which is ignored.
    conexao_.pedirEm(caminho("DownloadFile"), std::move(pedido), kDescricao);
}

QByteArray ConexaoEventos::baixar(const QString &nome) const
{
    QByteArray bytes;
    // Collects the download into a QBuffer over bytes; if baixar throws, the ErroDados propagates
    // and nothing is returned.
    QBuffer memoria(&bytes);
    memoria.open(QIODevice::WriteOnly);
    baixar(nome, memoria);
    return bytes;
}

QString ConexaoEventos::listar() const
{
    // Posts an empty JSON body; the list comes back as one text under lower-case "result", unlike
    // enviar's "Result".
    return conexao_.pedirEm(caminho("FileList"), {}, kDescricao, kLimiteResposta)
        .value(QStringLiteral("result"))
        .toString();
}
