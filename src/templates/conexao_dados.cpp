#include "conexao_dados.h"

#include "colunas_template.h"
#include "credenciais.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace {

int segundosDoAmbiente()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("PLANDORA_TIMEOUT", &ok);
    return ok && s > 0 ? s : 30;
}

// Plain text answers (a proxy, another program on the port) are not the server's word.
QString erroDoCorpo(const QByteArray &corpo)
{
    const QJsonObject o = QJsonDocument::fromJson(corpo).object();
    return o.value(QStringLiteral("erro")).toString();
}

} // namespace

ConexaoDados::ConexaoDados()
    : ConexaoDados(qEnvironmentVariable("PLANDORA_DADOS_URL", QStringLiteral("http://localhost:8135")),
                   segundosDoAmbiente())
{
}

ConexaoDados::ConexaoDados(QString url, int segundos) : url_(std::move(url)), segundos_(segundos)
{
    while (url_.endsWith(QLatin1Char('/')))
        url_.chop(1);
}

QJsonObject ConexaoDados::pedir(const QString &operacao, const QJsonObject &corpo) const
{
    if (!QCoreApplication::instance())
        throw ErroDados(QStringLiteral("Falha interna: conexão com o servidor de dados sem aplicação."));
    const QUrl endereco(url_ + QLatin1Char('/') + QLatin1String(kPoolerDados) + QLatin1Char('/') + operacao);
    if (!endereco.isValid() || (endereco.scheme() != u"http" && endereco.scheme() != u"https"))
        throw ErroDados(QStringLiteral("Endereço do servidor de dados inválido: %1 (PLANDORA_DADOS_URL).").arg(url_));
    const CredenciaisServidor credenciais = LerCredenciaisServidor();
    if (!credenciais.erro.isEmpty())
        throw ErroDados(credenciais.erro);

    QNetworkRequest pedido(endereco);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    pedido.setRawHeader("Authorization",
                        "Basic " + (credenciais.usuario + QLatin1Char(':') + credenciais.senha).toUtf8().toBase64());
    pedido.setTransferTimeout(segundos_ * 1000);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager rede;
    rede.setProxy(QNetworkProxy::NoProxy);
    std::unique_ptr<QNetworkReply> resposta(rede.post(pedido, QJsonDocument(corpo).toJson(QJsonDocument::Compact)));
    QEventLoop espera;
    QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    if (!resposta->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);

    const QByteArray texto = resposta->readAll();
    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        if (resposta->error() == QNetworkReply::OperationCanceledError
            || resposta->error() == QNetworkReply::TimeoutError)
            throw ErroDados(QStringLiteral("O servidor de dados em %1 não respondeu em %2 segundo(s). Tente de novo mais tarde.")
                                .arg(url_).arg(segundos_));
        throw ErroDados(QStringLiteral("Não foi possível conectar ao servidor de dados em %1 (%2). "
                                       "Verifique se ele está no ar e tente de novo.")
                            .arg(url_, resposta->errorString()));
    }
    const QJsonDocument doc = QJsonDocument::fromJson(texto);
    if (status == 200 && doc.isObject() && doc.object().value(QStringLiteral("sucesso")).toBool())
        return doc.object();
    const QString erro = erroDoCorpo(texto);
    if (!erro.isEmpty())
        throw ErroDados(erro);
    throw ErroDados(QStringLiteral("Resposta inesperada do servidor de dados em %1 (HTTP %2).").arg(url_).arg(status));
}
