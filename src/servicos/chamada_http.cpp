/*
 * Runs one HTTP request synchronously. It validates the address, builds the request with headers
 * and TLS settings, and spins a local event loop until the reply finishes or a timer, size check,
 * write failure or stop request aborts it. The lambdas only set flags during the loop. Those flags
 * are then read in a fixed order, so the first matching cause decides the single falha text. The
 * reply and its connections live only for the call.
 */
#include "servicos/chamada_http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <memory>

namespace {

// Maps the few network errors a user can act on to a short Portuguese reason; any other code gives
// the generic text.
QString motivoDaRede(QNetworkReply::NetworkError erro)
{
    switch (erro) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("conexão recusada; verifique se o serviço está no ar");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("servidor não encontrado");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("o servidor encerrou a conexão antes de responder");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("falha ao estabelecer a conexão segura");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("endereço sem http:// ou https://");
    default:
        return QStringLiteral("falha de rede");
    }
}

// The trusted certificates: the system's, plus PLANDORA_CA's; an error text when that
// file gives none.
QString configurarTls(QNetworkRequest &requisicao)
{
    // Starts from Qt's default configuration, so its CA list stays in and the file's certificates
    // are appended to it rather than replacing it.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString arquivo = qEnvironmentVariable("PLANDORA_CA");
    if (!arquivo.isEmpty()) {
        const QList<QSslCertificate> extras = QSslCertificate::fromPath(arquivo, QSsl::Pem);
        // A path that holds no readable PEM certificate stops the request instead of quietly
        // verifying against the default list only.
        if (extras.isEmpty())
            return QStringLiteral("Nenhum certificado em PEM pôde ser lido de %1 (PLANDORA_CA).").arg(arquivo);
        tls.setCaCertificates(tls.caCertificates() + extras);
    }
    requisicao.setSslConfiguration(tls);
    return {};
}

} // namespace

QByteArray RespostaHttp::cabecalho(const QByteArray &nome) const
{
    // A linear scan, case-insensitive as HTTP header names are. With duplicates the first wins;
    // with none the result is an empty array.
    for (const auto &[chave, valor] : cabecalhos)
        if (chave.compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

RespostaHttp ExecutarPedidoHttp(const PedidoHttp &pedido)
{
    RespostaHttp resultado;
    const QString endereco = pedido.url.toString();
    const QString scheme = pedido.url.scheme();
    // Checked before any network object exists, so an "ftp:" or relative URL fails with no
    // connection attempt.
    if (!pedido.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        resultado.falha = QStringLiteral("Endereço inválido para o %1: %2").arg(pedido.descricao, endereco);
        return resultado;
    }
    // The network manager and the event loop need an application instance; without one the call
    // returns an error instead of blocking.
    if (!QCoreApplication::instance()) {
        resultado.falha =
            QStringLiteral("Não foi possível chamar o %1: a aplicação não foi iniciada.").arg(pedido.descricao);
        return resultado;
    }

    QNetworkAccessManager rede;
    QNetworkRequest requisicao(pedido.url);
    for (const auto &[nome, valor] : pedido.cabecalhos)
        requisicao.setRawHeader(nome, valor);
    if (pedido.fonte)
        requisicao.setHeader(QNetworkRequest::ContentLengthHeader, pedido.fonte->size() - pedido.fonte->pos());
    if (scheme == QLatin1String("https")) {
        resultado.falha = configurarTls(requisicao);
        if (!resultado.falha.isEmpty())
            return resultado;
    }
    // Declared after the manager, so the reply is destroyed before it; the unique_ptr deletes the
    // reply on every return path.
    std::unique_ptr<QNetworkReply> resposta(!pedido.metodoPost ? rede.get(requisicao)
                                            : pedido.fonte     ? rede.post(requisicao, pedido.fonte)
                                                               : rede.post(requisicao, pedido.corpo));
    QEventLoop laco;
    QTimer relogio;
    relogio.setSingleShot(true);
    bool esgotado = false, grandeDemais = false;
    QString falhaDestino;
    QStringList errosTls;
    // Never ignored: the request then fails, and says why.
    QObject::connect(resposta.get(), &QNetworkReply::sslErrors, &laco, [&](const QList<QSslError> &erros) {
        for (const QSslError &e : erros)
            errosTls << e.errorString();
    });
    QObject::connect(resposta.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // Aborting emits finished, which ends the loop; esgotado tells a time-out apart from the other
    // aborts afterwards.
    QObject::connect(&relogio, &QTimer::timeout, &laco, [&] {
        esgotado = true;
        resposta->abort();
    });
    if (pedido.progresso && pedido.fonte)
        QObject::connect(resposta.get(), &QNetworkReply::uploadProgress, &laco, pedido.progresso);
    if (pedido.progresso && pedido.destino)
        QObject::connect(resposta.get(), &QNetworkReply::downloadProgress, &laco, pedido.progresso);
    QObject::connect(resposta.get(), &QNetworkReply::readyRead, &laco, [&] {
        // Only a 200 body streams to destino, chunk by chunk, with no size limit. A short write
        // keeps the device's error text and stops the transfer.
        if (pedido.destino && resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            const QByteArray parte = resposta->readAll();
            if (pedido.destino->write(parte) != parte.size()) {
                falhaDestino = pedido.destino->errorString();
                resposta->abort();
            }
            return;
        }
        // Other bodies stay buffered in the reply, so this counts everything accumulated so far
        // against limiteResposta.
        if (resposta->bytesAvailable() > pedido.limiteResposta) {
            grandeDemais = true;
            resposta->abort();
        }
    });
    // A stop asked for (the user's "Cancelar") is seen within a twentieth of a second.
    bool cancelada = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &laco, [&] {
        if (!pedido.parar.stop_requested())
            return;
        cancelada = true;
        resposta->abort();
    });
    if (pedido.parar.stop_possible())
        vigia.start(50);
    relogio.start(pedido.tempoLimiteMs);
    // The loop is skipped when the reply has already finished, since its finished signal is then
    // already past. User input gets through only when a stop can be asked for.
    if (!resposta->isFinished())
        laco.exec(pedido.parar.stop_possible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    relogio.stop();
    vigia.stop();

    // An abort also leaves a network error on the reply, so the causes are checked in this order:
    // cancel, time-out, write failure, size, and only then what the reply reports.
    if (cancelada) {
        resultado.cancelada = true;
        resultado.falha = QStringLiteral("A transferência com o %1 foi cancelada.").arg(pedido.descricao);
        return resultado;
    }

    if (esgotado) {
        resultado.falha = QStringLiteral("O %1 em %2 não respondeu em %3 segundos.")
                              .arg(pedido.descricao, endereco, QString::number(pedido.tempoLimiteMs / 1000.0));
        return resultado;
    }
    if (!falhaDestino.isNull()) {
        resultado.falha =
            QStringLiteral("Não foi possível gravar o que veio do %1: %2").arg(pedido.descricao, falhaDestino);
        return resultado;
    }
    if (grandeDemais) {
        resultado.falha = QStringLiteral("A resposta do %1 em %2 é grande demais.").arg(pedido.descricao, endereco);
        return resultado;
    }
    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived; TLS errors collected by the sslErrors handler
    // explain that better than the generic network code.
    if (!status.isValid() && !errosTls.isEmpty()) {
        resultado.falha = QStringLiteral("Conexão segura com o %1 em %2 recusada: o certificado do servidor não é "
                                         "confiável (%3). Se o servidor usa uma autoridade própria, indique o "
                                         "certificado dela em PLANDORA_CA.")
                              .arg(pedido.descricao, endereco, errosTls.join(QStringLiteral("; ")));
        return resultado;
    }
    if (!status.isValid()) {
        resultado.falha = QStringLiteral("Não foi possível conectar ao %1 em %2: %3.")
                              .arg(pedido.descricao, endereco, motivoDaRede(resposta->error()));
        return resultado;
    }
    resultado.status = status.toInt();
    resultado.cabecalhos = resposta->rawHeaderPairs();
    // Only a 200 that ended in error counts as cut off; other statuses that carry an error are
    // still returned as answers, with their body.
    if (resposta->error() != QNetworkReply::NoError && resultado.status == 200) {
        // The answer began but was cut off: what arrived is not the whole of it.
        resultado.falha = QStringLiteral("A conexão com o %1 em %2 caiu no meio da resposta: %3.")
                              .arg(pedido.descricao, endereco, motivoDaRede(resposta->error()));
        return resultado;
    }
    // Whatever arrived after the last readyRead is written to destino here; corpo stays empty for
    // a streamed answer.
    if (pedido.destino && resultado.status == 200) {
        const QByteArray resto = resposta->readAll();
        if (pedido.destino->write(resto) != resto.size()) {
            resultado.falha = QStringLiteral("Não foi possível gravar o que veio do %1: %2")
                                  .arg(pedido.descricao, pedido.destino->errorString());
            return resultado;
        }
        return resultado;
    }
    // Non-200 answers land here even when destino is set.
    resultado.corpo = resposta->readAll();
    return resultado;
}
