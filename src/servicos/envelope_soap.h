#pragma once
// The XML of one getUser call: the SOAP 1.1 request in rpc style with SOAP encoding, and
// the reading of its answer. Written and read with Qt's XML streams; nothing else.

#include <QByteArray>
#include <QString>

// The request envelope: body element getUser in the namespace espaco, holding one
// dadosEnviados of type xsd:string. Throws ErroServico when the text holds characters
// that XML cannot carry.
QByteArray MontarEnvelopeGetUser(const QString &espaco, const QString &dadosEnviados);

struct RespostaSoap {
    enum class Tipo {
        Valor,
        Falha,
        Invalida
    } tipo = Tipo::Invalida;
    QString texto; // the returned text, or the fault's faultstring
};

// The answer of a call: the text of the first child element of the response element,
// whatever its name; a Fault's faultstring; Invalida when the body is no SOAP envelope.
RespostaSoap LerRespostaSoap(const QByteArray &corpo);

// The endpoint named by a WSDL document for the given service and port (the location of
// its soap:address); empty when the document does not name it.
QString EnderecoNoWsdl(const QByteArray &wsdl, const QString &servico, const QString &porta);
