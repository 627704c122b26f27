/*
 * Builds the page's JSON answers and reads JSON request bodies. None of the builders add the
 * security headers; callers apply ProtegerResposta themselves.
 */
#include "servidor/web/resposta_web.h"

#include <QJsonDocument>

RespostaWeb RespostaJson(int status, const QJsonObject &objeto)
{
    RespostaWeb r;
    r.status = status;
    // Compact output has no whitespace, for example {"ok":false,"erro":"..."}.
    r.corpo = QJsonDocument(objeto).toJson(QJsonDocument::Compact);
    return r;
}

RespostaWeb RespostaErro(int status, const QString &texto)
{
    return RespostaJson(status, {{QStringLiteral("ok"), false}, {QStringLiteral("erro"), texto}});
}

RespostaWeb RespostaOk(const QString &mensagem)
{
    QJsonObject o{{QStringLiteral("ok"), true}};
    // An empty message leaves the key out, giving just {"ok":true}.
    if (!mensagem.isEmpty())
        o.insert(QStringLiteral("mensagem"), mensagem);
    return RespostaJson(200, o);
}

void ProtegerResposta(RespostaWeb &resposta)
{
    resposta.acrescentar("Content-Security-Policy",
                         "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none';"
                                " form-action 'self'; frame-ancestors 'none'");
    resposta.acrescentar("X-Content-Type-Options", "nosniff");
    resposta.acrescentar("X-Frame-Options", "DENY");
    resposta.acrescentar("Referrer-Policy", "no-referrer");
    resposta.acrescentar("Cache-Control", "no-store");
}

std::optional<QJsonObject> LerObjetoJson(const QByteArray &corpo)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    // A body that parses but is not an object, such as [1] or "x", is treated like invalid JSON
    // and gives nullopt.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}
