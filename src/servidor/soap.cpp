/*
 * Reads and writes the SOAP 1.1 documents of the user service with Qt's streaming XML classes.
 * LerChamadaGetUser walks a request through a small phase machine; each step goes through proximo,
 * which refuses DTDs, entity references and nesting beyond 16 elements. RespostaGetUser and
 * FalhaSoap both open their output with abrirEnvelope, so answers and faults share one envelope
 * and its prefixes. DocumentoWsdl writes an rpc/encoded description whose target namespace,
 * soapAction and address all come from the endpoint URL it receives.
 */
#include "servidor/soap.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kWsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kWsdlSoap = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
// The depth is counted by proximo. The first start element nested 17 levels deep ends the read
// with an error.
constexpr int kProfundidadeMaxima = 16;

// Moves to the next start or end element; false at the end or on an error.
bool proximo(QXmlStreamReader &xml, int &profundidade, QString &erro)
{
    // Text, comments and processing instructions are passed over, so callers see only start and
    // end elements. The false at the end of input does not separate a clean end from a reader
    // error; the caller checks hasError.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            erro = QStringLiteral("Pedido recusado: declarações de tipo e entidades não são aceitas.");
            return false;
        case QXmlStreamReader::StartElement:
            if (++profundidade > kProfundidadeMaxima) {
                erro = QStringLiteral("Pedido recusado: XML aninhado demais.");
                return false;
            }
            return true;
        case QXmlStreamReader::EndElement:
            --profundidade;
            return true;
        default:
            break;
        }
    }
    return false;
}

QString descreverErro(const QXmlStreamReader &xml)
{
    // For example, "(linha 3, coluna 10)" followed by the reader's own error text.
    return QStringLiteral("Pedido SOAP malformado (linha %1, coluna %2): %3")
        .arg(xml.lineNumber())
        .arg(xml.columnNumber())
        .arg(xml.errorString());
}

void abrirEnvelope(QXmlStreamWriter &xml)
{
    // Envelope and Body are left open. The caller writes its content inside them, and
    // writeEndDocument then closes every open element.
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    xml.writeNamespace(kEnvelope, "SOAP-ENV");
    xml.writeNamespace(kXsd, "xsd");
    xml.writeNamespace(kXsi, "xsi");
    xml.writeNamespace(kEncoding, "SOAP-ENC");
    xml.writeStartElement(kEnvelope, "Envelope");
    xml.writeAttribute(kEnvelope, "encodingStyle", kEncoding);
    xml.writeStartElement(kEnvelope, "Body");
}

} // namespace

ChamadaGetUser LerChamadaGetUser(const QByteArray &corpo)
{
    ChamadaGetUser c;
    QXmlStreamReader xml(corpo);
    int profundidade = 0;
    // Path expected: Envelope > (Header?) Body > getUser > one parameter with text only.
    enum {
        Envelope,
        Corpo,
        Operacao,
        Parametro,
        Depois
    } fase = Envelope;
    int parametros = 0;
    // Only start elements advance the phase; end elements just keep the depth count correct.
    while (proximo(xml, profundidade, c.erro)) {
        if (!xml.isStartElement())
            continue;
        switch (fase) {
        case Envelope:
            if (xml.namespaceUri() != kEnvelope || xml.name() != u"Envelope") {
                c.erro = QStringLiteral("Pedido recusado: não é um envelope SOAP 1.1.");
                return c;
            }
            fase = Corpo;
            break;
        case Corpo:
            if (xml.namespaceUri() == kEnvelope && xml.name() == u"Body")
                fase = Operacao;
            else
                xml.skipCurrentElement(), --profundidade; // headers are not used
            break;
        case Operacao:
            // The operation is matched by local name in any namespace; that namespace is kept for
            // the answer.
            if (xml.name() != u"getUser") {
                c.erro = QStringLiteral("Operação desconhecida: %1.").arg(xml.name());
                return c;
            }
            c.namespaceUri = xml.namespaceUri().toString();
            fase = Parametro;
            break;
        case Parametro: {
            // Once getUser is open, any second start element is refused, whether it is another
            // parameter or an element after getUser inside Body.
            if (++parametros > 1) {
                c.erro = QStringLiteral("getUser recebe um só parâmetro.");
                return c;
            }
            // SOAP encoding's multi-reference form is refused; the parameter must carry its text
            // inline.
            if (xml.attributes().hasAttribute("href")) {
                c.erro = QStringLiteral("Parâmetros por referência não são aceitos.");
                return c;
            }
            // A child element inside the parameter makes the reader fail, and descreverErro
            // reports it below. readElementText consumes the end tag, so the depth is lowered by
            // hand here too.
            c.texto = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            --profundidade;
            break;
        }
        case Depois:
            break;
        }
    }
    // A refusal set by the phase machine takes precedence over the reader's own error.
    if (xml.hasError() && c.erro.isEmpty())
        c.erro = descreverErro(xml);
    // A Body with no getUser leaves the phase at Operacao and gets the first message. An empty
    // getUser reaches Parametro and gets the second.
    if (c.erro.isEmpty() && parametros == 0)
        c.erro = fase < Parametro ? QStringLiteral("Pedido recusado: falta a chamada getUser.")
                                  : QStringLiteral("getUser sem o parâmetro dadosEnviados.");
    return c;
}

QByteArray RespostaGetUser(const QString &namespaceUri, const QString &resposta)
{
    QByteArray saida;
    QXmlStreamWriter xml(&saida);
    // When getUser came without a namespace, no ns1 prefix is declared and getUserResponse is
    // written unqualified.
    if (!namespaceUri.isEmpty())
        xml.writeNamespace(namespaceUri, "ns1");
    abrirEnvelope(xml);
    xml.writeStartElement(namespaceUri, "getUserResponse");
    xml.writeStartElement("return");
    xml.writeAttribute(kXsi, "type", "xsd:string");
    xml.writeCharacters(resposta);
    xml.writeEndDocument();
    return saida;
}

QByteArray FalhaSoap(const QString &codigo, const QString &mensagem)
{
    QByteArray saida;
    QXmlStreamWriter xml(&saida);
    abrirEnvelope(xml);
    xml.writeStartElement(kEnvelope, "Fault");
    // For example, "Client" becomes "SOAP-ENV:Client", using the prefix abrirEnvelope declared.
    xml.writeTextElement("faultcode", "SOAP-ENV:" + codigo);
    xml.writeTextElement("faultstring", mensagem);
    xml.writeEndDocument();
    return saida;
}

QByteArray DocumentoWsdl(const QString &endpoint)
{
    QByteArray saida;
    QXmlStreamWriter xml(&saida);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(kWsdl);
    xml.writeNamespace(kWsdlSoap, "soap");
    xml.writeNamespace(kXsd, "xsd");
    xml.writeNamespace(kEncoding, "soapenc");
    // The endpoint URL doubles as the tns namespace and the targetNamespace, so the binding's
    // namespace below matches it.
    xml.writeNamespace(endpoint, "tns");
    xml.writeStartElement(kWsdl, "definitions");
    xml.writeAttribute("name", "Service");
    xml.writeAttribute("targetNamespace", endpoint);

    const auto mensagem = [&](const char *nome, const char *parte) {
        xml.writeStartElement(kWsdl, "message");
        xml.writeAttribute("name", nome);
        xml.writeEmptyElement(kWsdl, "part");
        xml.writeAttribute("name", parte);
        xml.writeAttribute("type", "xsd:string");
        xml.writeEndElement();
    };
    mensagem("getUserRequest", "dadosEnviados");
    mensagem("getUserResponse", "return");

    xml.writeStartElement(kWsdl, "portType");
    xml.writeAttribute("name", "UserFacadePortType");
    xml.writeStartElement(kWsdl, "operation");
    xml.writeAttribute("name", "getUser");
    xml.writeEmptyElement(kWsdl, "input");
    xml.writeAttribute("message", "tns:getUserRequest");
    xml.writeEmptyElement(kWsdl, "output");
    xml.writeAttribute("message", "tns:getUserResponse");
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(kWsdl, "binding");
    xml.writeAttribute("name", "UserFacadeBinding");
    xml.writeAttribute("type", "tns:UserFacadePortType");
    xml.writeEmptyElement(kWsdlSoap, "binding");
    xml.writeAttribute("style", "rpc");
    xml.writeAttribute("transport", "http://schemas.xmlsoap.org/soap/http");
    xml.writeStartElement(kWsdl, "operation");
    xml.writeAttribute("name", "getUser");
    xml.writeEmptyElement(kWsdlSoap, "operation");
    xml.writeAttribute("soapAction", endpoint + "#getUser");
    xml.writeAttribute("style", "rpc");
    for (const char *sentido : {"input", "output"}) {
        xml.writeStartElement(kWsdl, sentido);
        xml.writeEmptyElement(kWsdlSoap, "body");
        xml.writeAttribute("use", "encoded");
        xml.writeAttribute("namespace", endpoint);
        xml.writeAttribute("encodingStyle", kEncoding);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(kWsdl, "service");
    xml.writeAttribute("name", "ServiceService");
    xml.writeStartElement(kWsdl, "port");
    xml.writeAttribute("name", "UserFacadePortType");
    xml.writeAttribute("binding", "tns:UserFacadeBinding");
    xml.writeEmptyElement(kWsdlSoap, "address");
    xml.writeAttribute("location", endpoint);
    // writeEndDocument closes the still-open port, service and definitions elements.
    xml.writeEndDocument();
    return saida;
}
