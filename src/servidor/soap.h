#pragma once
// The SOAP 1.1 side of the user service: reading a getUser call (rpc style, SOAP encoding),
// writing its answer or a fault, and the WSDL document that describes the service.

#include <QByteArray>
#include <QString>

struct ChamadaGetUser {
    QString texto;        // the dadosEnviados parameter
    QString namespaceUri; // namespace of the getUser element, echoed in the answer
    QString erro;         // non-empty: the request is refused with this fault text
};

// Refuses DTDs (and so any entity declaration), undeclared entities, other operations,
// more than one parameter, and anything that is not a well-formed SOAP 1.1 envelope.
ChamadaGetUser LerChamadaGetUser(const QByteArray &corpo);

QByteArray RespostaGetUser(const QString &namespaceUri, const QString &resposta);
// `codigo` is "Client" (the request is at fault) or "Server".
QByteArray FalhaSoap(const QString &codigo, const QString &mensagem);

QByteArray DocumentoWsdl(const QString &endpoint);
