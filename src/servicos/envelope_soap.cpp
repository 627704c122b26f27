/*
 * Builds the getUser request envelope with an XML stream writer and reads answers and WSDL
 * documents with a stream reader. Before anything is written, each character of the request is
 * checked, so a bad one throws ErroServico instead of producing malformed XML. Answers are read
 * one element level at a time through proximoFilho, which also refuses a DTD. Any parse error or
 * cut-off document makes the answer Invalida.
 */
#include "servicos/envelope_soap.h"

#include "servicos/erro_servico.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kCodificacao = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The XML 1.0 character ranges: tab, LF, CR and the listed spans. Other control characters, lone
// surrogates, U+FFFE and U+FFFF are excluded.
bool cabeEmXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters go out escaped by the writer; a CR as a character reference, since a
// parser would turn a raw one into a line feed.
void escreverTexto(QXmlStreamWriter &xml, const QString &texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto[i].unicode();
        // A valid pair is joined into one code point and both units are consumed; U+1F600, for
        // example, passes as a single character.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(texto[i], texto[i + 1]);
            ++i;
        } else if (texto[i].isSurrogate())
            c = 0; // half a pair
        if (!cabeEmXml(c))
            throw ErroServico(QStringLiteral("O texto contém caracteres que não podem ser enviados ao serviço."));
    }
    // Splitting on CR gives n+1 parts for n CRs: "a\r\rb" gives "a", "" and "b", written as a, two
    // #13 references, then b; empty parts write nothing.
    const QStringList partes = texto.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < partes.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!partes[i].isEmpty())
            xml.writeCharacters(partes[i]);
    }
}

} // namespace

QByteArray MontarEnvelopeGetUser(const QString &espaco, const QString &dadosEnviados)
{
    QByteArray corpo;
    QXmlStreamWriter xml(&corpo);
    // Namespaces declared before the first start element land on Envelope, and their prefixes are
    // reused by every element below it.
    xml.writeStartDocument();
    xml.writeNamespace(kEnvelope, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(kCodificacao, QStringLiteral("SOAP-ENC"));
    xml.writeNamespace(kXsd, QStringLiteral("xsd"));
    xml.writeNamespace(kXsi, QStringLiteral("xsi"));
    xml.writeNamespace(espaco, QStringLiteral("ns1"));
    xml.writeStartElement(kEnvelope, QStringLiteral("Envelope"));
    xml.writeAttribute(kEnvelope, QStringLiteral("encodingStyle"), kCodificacao);
    xml.writeStartElement(kEnvelope, QStringLiteral("Body"));
    xml.writeStartElement(espaco, QStringLiteral("getUser"));
    // dadosEnviados has no namespace; only its type attribute is namespaced, with the xsd prefix
    // declared on the root.
    xml.writeStartElement(QStringLiteral("dadosEnviados"));
    xml.writeAttribute(kXsi, QStringLiteral("type"), QStringLiteral("xsd:string"));
    escreverTexto(xml, dadosEnviados);
    // Ending the document closes every open element, from dadosEnviados up to Envelope.
    xml.writeEndDocument();
    return corpo;
}

namespace {

// Moves to the next start element inside the current one; false at its end.
bool proximoFilho(QXmlStreamReader &xml)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::DTD: // a SOAP message never has one; entities stay out
            xml.raiseError(QStringLiteral("DTD"));
            return false;
        default:
            break;
        }
    }
    return false;
}

RespostaSoap lerFalha(QXmlStreamReader &xml)
{
    // Only faultstring is kept and every other child is skipped; with no faultstring, texto stays
    // empty.
    RespostaSoap r{RespostaSoap::Tipo::Falha, {}};
    while (proximoFilho(xml)) {
        if (xml.name() == QLatin1String("faultstring"))
            r.texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    return r;
}

} // namespace

RespostaSoap LerRespostaSoap(const QByteArray &corpo)
{
    QXmlStreamReader xml(corpo);
    RespostaSoap invalida;
    // The first element must be the SOAP Envelope, so an HTML error page, for example, fails here
    // as Invalida.
    if (!proximoFilho(xml) || xml.namespaceUri() != kEnvelope || xml.name() != QLatin1String("Envelope"))
        return invalida;
    while (proximoFilho(xml)) {
        if (xml.namespaceUri() != kEnvelope || xml.name() != QLatin1String("Body")) {
            xml.skipCurrentElement(); // a Header
            continue;
        }
        // An empty Body is no answer.
        if (!proximoFilho(xml))
            return invalida;
        RespostaSoap r;
        if (xml.namespaceUri() == kEnvelope && xml.name() == QLatin1String("Fault")) {
            r = lerFalha(xml);
        } else {
            r.tipo = RespostaSoap::Tipo::Valor;
            if (proximoFilho(xml)) // no return element: an empty answer
                r.texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        while (!xml.atEnd()) // the rest must be well-formed too: a cut answer is no answer
            xml.readNext();
        // Any parse error, including the DTD refusal, turns even a complete-looking value into
        // Invalida.
        return xml.hasError() ? invalida : r;
    }
    return invalida;
}

QString EnderecoNoWsdl(const QByteArray &wsdl, const QString &servico, const QString &porta)
{
    QXmlStreamReader xml(wsdl);
    bool noServico = false, naPorta = false;
    // A flat scan of the whole document: elements are matched by local name and name attribute
    // only, so any prefix works.
    while (!xml.atEnd()) {
        const auto tipo = xml.readNext();
        // A DTD makes the whole document give no endpoint.
        if (tipo == QXmlStreamReader::DTD)
            return {};
        if (tipo == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("service"))
                noServico = false;
            else if (xml.name() == QLatin1String("port"))
                naPorta = false;
            continue;
        }
        if (tipo != QXmlStreamReader::StartElement)
            continue;
        const QString nome = xml.attributes().value(QLatin1String("name")).toString();
        if (xml.name() == QLatin1String("service"))
            noServico = nome == servico;
        else if (xml.name() == QLatin1String("port"))
            naPorta = noServico && nome == porta;
        else if (naPorta && xml.name() == QLatin1String("address"))
            return xml.attributes().value(QLatin1String("location")).toString();
    }
    return {};
}
