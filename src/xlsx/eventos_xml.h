#pragma once
// The large parts of a workbook (a sheet, the shared strings) as a stream of UTF-8
// events. Two sources give them: a fast scanner for the plain XML that spreadsheets
// write, and the full XML reader for everything else. A part is read with the scanner
// and, when it holds anything the scanner does not follow, again from the start with
// the full reader, which then reports what is wrong with it.

#include "xlsx/pacote_zip.h"
#include "xlsx/xml_parte.h"

#include <deque>
#include <string>
#include <string_view>

namespace xlsx {

class EventosXml {
public:
    enum Tipo {
        Inicio,
        Fim,
        Texto
    };
    virtual ~EventosXml() = default;

    // Moves to the next start element, end element or text; false at the end of the
    // document. Names, values and texts stay valid until the next call.
    virtual bool proximo() = 0;
    // The attribute of the current start element with this local name, whatever its
    // namespace, references decoded (empty when absent).
    virtual std::string_view atributo(std::string_view nome) = 0;
    virtual const QString &nomeParte() const = 0;
    virtual uint64_t tamanho() const = 0; // the part's size on expansion, as claimed

    Tipo tipo() const { return tipo_; }
    std::string_view nome() const { return nome_; }         // local name
    std::string_view conteudo() const { return conteudo_; } // the text, references decoded
    bool inicio(std::string_view n) const { return tipo_ == Inicio && nome_ == n; }
    bool fim(std::string_view n) const { return tipo_ == Fim && nome_ == n; }

protected:
    Tipo tipo_ = Texto;
    std::string_view nome_, conteudo_;
};

// The full XML reader's tokens as events.
class EventosDeXmlParte final : public EventosXml {
public:
    EventosDeXmlParte(const PacoteZip &pacote, const QString &parte) : xml_(pacote, parte) {}
    bool proximo() override;
    std::string_view atributo(std::string_view nome) override;
    const QString &nomeParte() const override { return xml_.nomeParte(); }
    uint64_t tamanho() const override { return xml_.tamanho(); }

private:
    XmlParte xml_;
    std::string nomeUtf8_, textoUtf8_;
    std::deque<std::string> atributos_; // the values asked for since the last event
};

// Raised by the scanner when the part leaves the XML it follows.
struct ForaDaVarredura {};

std::unique_ptr<EventosXml> abrirVarredura(const PacoteZip &pacote, const QString &parte);

// ler(EventosXml &) over the part, with the scanner first.
template <class Leitura>
auto lerParte(const PacoteZip &pacote, const QString &parte, Leitura &&ler)
{
    try {
        const std::unique_ptr<EventosXml> varredura = abrirVarredura(pacote, parte);
        return ler(*varredura);
    } catch (const ForaDaVarredura &) {
    }
    EventosDeXmlParte completo(pacote, parte);
    return ler(completo);
}

// Values as the workbook writes them, read as the full reader's QStringView overloads read them.
bool valorVerdadeiro(std::string_view valor);
int inteiro(std::string_view valor, int padrao);
double numero(std::string_view valor, double padrao);

} // namespace xlsx
