#pragma once
// The page's JSON answers: {"ok": true, ...} or {"ok": false, "erro": "<texto>"}, and the
// security headers every answer carries.

#include "servidor/web/pedido_web.h"

#include <QJsonObject>

RespostaWeb RespostaJson(int status, const QJsonObject &objeto);
RespostaWeb RespostaErro(int status, const QString &texto);
RespostaWeb RespostaOk(const QString &mensagem = {});

// Content-Security-Policy without inline script, no framing, no sniffing, no referrer.
void ProtegerResposta(RespostaWeb &resposta);

// The JSON object of a request's body; nullopt when it is not one.
std::optional<QJsonObject> LerObjetoJson(const QByteArray &corpo);
