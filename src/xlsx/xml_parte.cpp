/*
 * Feeds one package part to a QXmlStreamReader in pieces of 1 << 18 = 262,144 bytes, and only when
 * the reader asks, so the part is never expanded whole. Before a piece reaches the reader,
 * contarAtributos follows whether its bytes stand in text, in a tag or in a quoted value, even
 * across pieces, and refuses a tag with too many '=' signs. proximo() pulls tokens, loads more on
 * a premature end, and turns errors and document type declarations into ErroXls. atributo() copies
 * the current start element's attributes on first use.
 */
#include "xlsx/xml_parte.h"

#include "xls/erro_xls.h"
#include "xlsx/eventos_xml.h"

namespace xlsx {

namespace {
constexpr std::size_t kPedaco = std::size_t(1) << 18;
// The XML reader takes time that grows with the square of an element's attributes; no
// workbook writes more than a few dozen.
constexpr int kMaxAtributos = 1000;
} // namespace

XmlParte::XmlParte(const PacoteZip &pacote, const QString &parte) : parte_(pacote.abrir(parte)), buffer_(kPedaco) {}

void XmlParte::alimentar()
{
    const std::size_t n = parte_->ler(buffer_.data(), buffer_.size());
    // An empty read marks the part exhausted, so the reader's next premature-end report becomes an
    // error.
    if (n == 0)
        esgotada_ = true;
    else {
        // Counting comes first, so an oversized tag is refused before the reader parses it.
        contarAtributos(buffer_.data(), n);
        xml_.addData(QByteArray(buffer_.data(), qsizetype(n)));
    }
}

void XmlParte::contarAtributos(const char *dados, std::size_t n)
{
    // estado_ survives between calls, so a tag split across two pieces is counted as one: <c
    // r="A1" s="3"> reaches 2. An '=' or '>' inside quotes neither counts nor closes the tag.
    for (const char *p = dados, *fim = dados + n; p < fim; ++p) {
        const char c = *p;
        if (estado_ == 't') {
            if (c == '<') {
                estado_ = '<';
                atributosDaMarca_ = 0;
            }
        } else if (estado_ == '<') {
            if (c == '>')
                estado_ = 't';
            else if (c == '"' || c == '\'')
                estado_ = c;
            else if (c == '=' && ++atributosDaMarca_ > kMaxAtributos)
                throw xls::ErroXls(
                    QStringLiteral("A pasta de trabalho foi recusada: a parte %1 tem um elemento com mais de %2 "
                                   "atributos.")
                        .arg(parte_->nome())
                        .arg(kMaxAtributos));
        } else if (c == estado_) {
            estado_ = '<';
        }
    }
}

bool XmlParte::proximo()
{
    for (;;) {
        const QXmlStreamReader::TokenType t = xml_.readNext();
        switch (t) {
        case QXmlStreamReader::Invalid:
            // A premature end means the bytes fed so far stop mid-document. Once the part is
            // exhausted, it is reported as damage.
            if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !esgotada_) {
                alimentar();
                continue;
            }
            // Qt's message ends in a period and the template adds its own, so one period is
            // chopped.
            throw xls::ErroXls(
                QStringLiteral("A pasta de trabalho do Excel (.xlsx) está danificada: XML inválido na parte %1 "
                               "(linha %2): %3.")
                    .arg(parte_->nome())
                    .arg(xml_.lineNumber())
                    .arg(xml_.errorString().chopped(xml_.errorString().endsWith(u'.') ? 1 : 0)));
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw xls::ErroXls(
                QStringLiteral("A pasta de trabalho foi recusada: a parte %1 traz uma declaração de tipo de "
                               "documento (DTD), que uma pasta do Excel não usa.")
                    .arg(parte_->nome()));
        case QXmlStreamReader::EndDocument:
            return false;
        case QXmlStreamReader::StartElement:
            // A new start element makes the cached attributes stale.
            atributosLidos_ = false;
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Characters:
            return true;
        default:
            continue; // declaration, comments, processing instructions
        }
    }
}

QStringView XmlParte::atributo(QLatin1StringView nome) const
{
    // Held in mutable members, so this const accessor copies the attributes once per start
    // element.
    if (!atributosLidos_) {
        atributos_ = xml_.attributes();
        atributosLidos_ = true;
    }
    // Only the local name is compared, so x:id and id both match "id". The first in document order
    // wins.
    for (const QXmlStreamAttribute &a : atributos_)
        if (a.name() == nome)
            return a.value();
    return {};
}

// Exact match only: "TRUE", "0" and an empty value are false.
bool valorVerdadeiro(QStringView valor) { return valor == u"1" || valor == u"true"; }

int inteiro(QStringView valor, int padrao)
{
    bool ok = false;
    const int v = valor.toInt(&ok);
    // Anything toInt() cannot take as a whole, such as "" or "12a", gives padrao.
    return ok ? v : padrao;
}

double numero(QStringView valor, double padrao)
{
    char texto[64];
    // Empty values, values of 64 characters or more, and any non-ASCII character give padrao. The
    // rest is narrowed to bytes in a stack buffer for the std::string_view overload.
    if (valor.isEmpty() || valor.size() >= qsizetype(sizeof texto))
        return padrao;
    qsizetype n = 0;
    for (const QChar c : valor) {
        if (c.unicode() > 0x7F)
            return padrao;
        texto[n++] = char(c.unicode());
    }
    return numero(std::string_view(texto, std::size_t(n)), padrao);
}

} // namespace xlsx
