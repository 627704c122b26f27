// The fast scanner: UTF-8 XML as spreadsheets write it (elements, attributes, text,
// the predefined and numeric references, namespace prefixes), read in pieces through a
// window that keeps every token whole. Comments, processing instructions, CDATA, document
// types, other encodings, malformed markup and tokens beyond the window's limit raise
// ForaDaVarredura: the full reader then takes the part from the start.

#include "xlsx/eventos_xml.h"

#include <array>
#include <cstring>
#include <vector>

namespace xlsx {

namespace {

// The number of bytes read per load. The window starts at two of these (524,288 bytes) and grows
// only as a long token needs.
constexpr std::size_t kPedaco = std::size_t(1) << 18;
// A single tag or text longer than this, elements nested deeper or with more attributes
// are left to the full reader.
constexpr std::size_t kMaxToken = std::size_t(8) << 20;
// kMaxAtributos also caps the namespace prefixes in scope at any moment.
constexpr std::size_t kMaxProfundidade = 256, kMaxAtributos = 64;

[[noreturn]] void fora() { throw ForaDaVarredura{}; }

// ASCII letters only. OR-ing 0x20 folds upper case onto lower, and the unsigned subtraction wraps
// every byte below 'a' to a large value, so one comparison tests the range. Bytes from 0x80 up
// never count as name characters, so such names end in a refusal.
bool inicioDeNome(unsigned char c) { return unsigned((c | 0x20) - 'a') < 26u || c == '_'; }
bool letraDeNome(unsigned char c) { return inicioDeNome(c) || unsigned(c - '0') < 10u || c == '-' || c == '.'; }
bool branco(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The length of the UTF-8 sequence of an XML character at p (lead byte 0x80 or above),
// 0 when it is malformed, incomplete or no XML character (surrogates, U+FFFE, U+FFFF).
std::size_t sequenciaUtf8(const unsigned char *p, const unsigned char *fim)
{
    // cont(i) holds when byte i exists and lies in [min, max]; by default that range is any
    // continuation byte.
    const auto cont = [&](std::size_t i, unsigned char min = 0x80, unsigned char max = 0xBF) {
        return p + i < fim && p[i] >= min && p[i] <= max;
    };
    const unsigned char c = *p;
    // C0 and C1 could only start overlong forms, so two-byte leads start at C2.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    // Each narrowed second byte rules out one form: E0 below A0 and F0 below 90 are overlong, ED
    // above 9F gives surrogates, and F4 above 8F goes past U+10FFFF.
    if (c == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (c == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    // EF BF followed by BE or BF would be U+FFFE or U+FFFF. When the second byte is not BF, the
    // general three-byte case below decides.
    if (c == 0xEF && cont(1, 0xBF, 0xBF))
        return cont(2, 0x80, 0xBD) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Callers pass only code points already checked as XML characters. Example: 0xE9 gives C3 A9, that
// is 0xC0 | 3 and 0x80 | 0x29.
void anexarUtf8(std::string &s, uint32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Checks the characters of a text or an attribute value; true when it needs decoding
// (references, line ends, and in attributes the blanks that become spaces).
bool conferirCaracteres(std::string_view s, bool emAtributo)
{
    bool decodificar = false;
    const auto *p = reinterpret_cast<const unsigned char *>(s.data()), *fim = p + s.size();
    while (p < fim) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t n = sequenciaUtf8(p, fim);
            if (n == 0)
                fora();
            p += n;
            continue;
        }
        // Control bytes other than tab, LF and CR are no XML characters. A CR always needs
        // decoding, since line ends become LF; in attributes, tab and LF need it too, as they
        // become spaces.
        if (c < 0x20) {
            if (c == '\r' || (emAtributo && (c == '\n' || c == '\t')))
                decodificar = true;
            else if (c != '\n' && c != '\t')
                fora();
        } else if (c == '&') {
            // References are only flagged here; decodificar validates them.
            decodificar = true;
        } else if (c == '<') {
            fora();
        } else if (c == ']' && !emAtributo && fim - p >= 3 && p[1] == ']' && p[2] == '>') {
            fora();
        }
        ++p;
    }
    return decodificar;
}

// The text with its references and line ends decoded (in attributes, blanks as spaces).
void decodificar(std::string_view s, bool emAtributo, std::string &saida)
{
    saida.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // CR LF and a lone CR both give one line end: LF in text, a space in attributes.
        if (c == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            saida += emAtributo ? ' ' : '\n';
        } else if (emAtributo && (c == '\n' || c == '\t')) {
            saida += ' ';
        } else if (c != '&') {
            saida += c;
        } else {
            // The reference runs to the next ';', and i jumps there so the loop continues after
            // it.
            const std::size_t fim = s.find(';', i);
            if (fim == std::string_view::npos)
                fora();
            const std::string_view ref = s.substr(i + 1, fim - i - 1);
            i = fim;
            if (ref == "lt")
                saida += '<';
            else if (ref == "gt")
                saida += '>';
            else if (ref == "amp")
                saida += '&';
            else if (ref == "quot")
                saida += '"';
            else if (ref == "apos")
                saida += '\'';
            else if (ref.size() >= 2 && ref.size() <= 9 && ref[0] == '#') {
                // A numeric reference is '#' plus at most eight digits. Only a lowercase x marks
                // hex, so "&#X41;" leaves "X41" as digits and is refused. "&#x41;" gives 4 * 16 +
                // 1 = 65, 'A'.
                const bool hexa = ref[1] == 'x';
                const std::string_view digitos = ref.substr(hexa ? 2 : 1);
                uint32_t codigo = 0;
                if (digitos.empty())
                    fora();
                for (const char d : digitos) {
                    const unsigned v = unsigned(d - '0') < 10u                   ? unsigned(d - '0')
                                       : hexa && unsigned((d | 0x20) - 'a') < 6u ? unsigned((d | 0x20) - 'a' + 10)
                                                                                 : 99u;
                    if (v >= (hexa ? 16u : 10u))
                        fora();
                    codigo = codigo * (hexa ? 16 : 10) + v;
                    // Checked after each digit, so codigo stays at most 0x10FFFF * 16 + 15 and
                    // cannot overflow.
                    if (codigo > 0x10FFFF)
                        fora();
                }
                // The XML character ranges: "&#0;" or "&#xD800;" is refused.
                const bool caractere = codigo == 0x9 || codigo == 0xA || codigo == 0xD
                                       || (codigo >= 0x20 && codigo <= 0xD7FF) || (codigo >= 0xE000 && codigo <= 0xFFFD)
                                       || codigo >= 0x10000;
                if (!caractere)
                    fora();
                anexarUtf8(saida, codigo);
            } else {
                fora(); // an entity of a document type: the full reader refuses it
            }
        }
    }
}

// An EventosXml that parses straight from a byte window over the part, where pos_ and fim_ bound
// the unread bytes in janela_. Names, raw values and undecoded text are handed out as views into
// that window. Those views last only until the next proximo(), which may move or refill it.
class VarreduraXml final : public EventosXml {
public:
    VarreduraXml(const PacoteZip &pacote, const QString &parte) : parte_(pacote.abrir(parte))
    {
        janela_.resize(2 * kPedaco);
    }
    bool proximo() override;
    std::string_view atributo(std::string_view nome) override;
    const QString &nomeParte() const override { return parte_->nome(); }
    uint64_t tamanho() const override { return parte_->tamanho(); }

private:
    // Both views point into janela_, so they live only as long as the current tag.
    struct Atributo {
        std::string_view nome, bruto; // local name, value as written
        bool decodificar;
    };
    struct Prefixo {
        std::string nome;
        // This is the depth the declaring element has once open. The prefix is dropped as soon as
        // fewer elements than that remain open.
        std::size_t profundidade;
    };

    bool carregar();
    // Each returns false when the window ends before the token does.
    bool lerMarcacao(bool &evento);
    bool lerInicio(const char *p, const char *fim, bool &evento);
    bool lerFim(const char *p, const char *fim);
    bool lerDeclaracao(const char *p, const char *fim);
    void conferirPrefixo(std::string_view qualificado, bool emAtributo) const;
    std::string_view local(std::string_view qualificado) const
    {
        const std::size_t doisPontos = qualificado.find(':');
        return doisPontos == std::string_view::npos ? qualificado : qualificado.substr(doisPontos + 1);
    }

    std::unique_ptr<ParteZip> parte_;
    std::string janela_;
    std::size_t pos_ = 0, fim_ = 0;
    // esgotada_ means the part gave no more bytes, and comecou_ that the first bytes were checked.
    // raizLida_ means a root was opened, so another is refused. fimPendente_ means the last start
    // was an empty element, whose end comes next.
    bool esgotada_ = false, comecou_ = false, raizLida_ = false, fimPendente_ = false;
    // Stays true until the first tag, since the declaration is accepted only there.
    bool inicioDoDocumento_ = true;
    std::string pilha_;                  // the qualified names of the open elements, one after another
    std::vector<std::size_t> aberturas_; // where each starts in pilha_
    std::vector<Prefixo> prefixos_;
    std::vector<Atributo> atributos_;
    std::vector<std::string> decodificados_; // per attribute, its decoded value
    std::string texto_;
};

// Returns false only when the part was already exhausted. A read that brings no bytes still
// returns true and sets esgotada_, so callers retry once and then see false.
bool VarreduraXml::carregar()
{
    if (esgotada_)
        return false;
    const std::size_t resta = fim_ - pos_;
    // The unread bytes all belong to one unfinished token. Past 8 << 20 = 8,388,608 bytes it goes
    // to the full reader, which also keeps the window under that plus one piece.
    if (resta > kMaxToken)
        fora();
    if (pos_ > 0) {
        // Moving the unread tail to the front keeps the incomplete token whole once more bytes
        // follow. Views into the old positions no longer hold.
        std::memmove(janela_.data(), janela_.data() + pos_, resta);
        pos_ = 0;
        fim_ = resta;
    }
    if (janela_.size() < fim_ + kPedaco)
        janela_.resize(fim_ + kPedaco);
    const std::size_t n = parte_->ler(janela_.data() + fim_, kPedaco);
    fim_ += n;
    if (n == 0)
        esgotada_ = true;
    return true;
}

bool VarreduraXml::proximo()
{
    if (fimPendente_) { // the end of an empty element <x/>
        fimPendente_ = false;
        tipo_ = Fim;
        // Unwinds pilha_, aberturas_ and prefixos_ as lerFim does. nome_ keeps the start's local
        // name, whose bytes have not moved since that start was returned.
        pilha_.resize(aberturas_.back());
        aberturas_.pop_back();
        while (!prefixos_.empty() && prefixos_.back().profundidade > aberturas_.size())
            prefixos_.pop_back();
        return true;
    }
    for (;;) {
        if (pos_ == fim_ && !carregar()) {
            // Running out of bytes is a normal end only once a root was read and every element
            // closed.
            if (!aberturas_.empty() || !raizLida_)
                fora(); // the full reader says what is missing
            return false;
        }
        // A load that brought nothing; the next pass sees the part exhausted.
        if (pos_ == fim_)
            continue;
        if (!comecou_) {
            comecou_ = true;
            // Three bytes are needed to test for the UTF-8 byte order mark, so the check waits for
            // them unless the part is shorter.
            if (fim_ - pos_ < 3 && !esgotada_) {
                comecou_ = false;
                if (!carregar())
                    fora();
                continue;
            }
            if (janela_.compare(pos_, 3, "\xEF\xBB\xBF") == 0)
                pos_ += 3;
            if (pos_ == fim_ || janela_[pos_] != '<')
                fora(); // another encoding, or blanks before the declaration
        }
        const char *p = janela_.data() + pos_, *fim = janela_.data() + fim_;
        if (*p == '<') {
            bool evento = false;
            // A tag cut off by the window's end is parsed again from its '<' after loading more.
            // At the end of the part, it is truncated.
            if (!lerMarcacao(evento)) {
                if (!carregar())
                    fora();
                continue;
            }
            if (evento)
                return true;
            continue;
        }
        const char *menor = static_cast<const char *>(std::memchr(p, '<', std::size_t(fim - p)));
        // With no '<' yet, loading more keeps the text run whole, since the unread bytes stay in
        // the window. Only at the end of the part does the text run to fim.
        if (!menor) {
            if (carregar())
                continue;
            menor = fim;
        }
        const std::string_view texto(p, std::size_t(menor - p));
        pos_ += texto.size();
        if (aberturas_.empty()) { // outside the root only blanks
            for (const char c : texto)
                if (!branco(c))
                    fora();
            continue;
        }
        // Text without references or CRs goes out as a view into the window, uncopied; any other
        // text is decoded into texto_.
        if (conferirCaracteres(texto, false)) {
            decodificar(texto, false, texto_);
            conteudo_ = texto_;
        } else {
            conteudo_ = texto;
        }
        tipo_ = Texto;
        nome_ = {};
        return true;
    }
}

bool VarreduraXml::lerMarcacao(bool &evento)
{
    const char *p = janela_.data() + pos_, *fim = janela_.data() + fim_;
    // Two bytes are needed to tell an end tag, a declaration, a '!' construct and a start tag
    // apart.
    if (fim - p < 2)
        return false;
    if (p[1] == '/')
        return evento = lerFim(p, fim);
    if (p[1] == '?')
        return lerDeclaracao(p, fim);
    if (p[1] == '!')
        fora(); // comments, CDATA, document types
    return lerInicio(p, fim, evento);
}

bool VarreduraXml::lerDeclaracao(const char *p, const char *fim)
{
    const std::string_view resto(p, std::size_t(fim - p));
    const std::size_t fecho = resto.find("?>");
    if (fecho == std::string_view::npos)
        return false;
    // Only the declaration at the very start; other processing instructions go to the full reader.
    if (!inicioDoDocumento_ || resto.size() < 6 || resto.substr(0, 5) != "<?xml" || !branco(resto[5]))
        fora();
    const std::string_view declaracao = resto.substr(0, fecho);
    const std::size_t codificacao = declaracao.find("encoding");
    // When an encoding is given, it must read utf-8 in any letter case, closed by the same quote.
    // encoding="UTF-8" passes; "utf-16" fails on its fifth character.
    if (codificacao != std::string_view::npos) {
        std::size_t i = codificacao + 8;
        while (i < declaracao.size() && (branco(declaracao[i]) || declaracao[i] == '='))
            ++i;
        if (i >= declaracao.size() || (declaracao[i] != '"' && declaracao[i] != '\''))
            fora();
        const std::string_view nome = declaracao.substr(i + 1, 6);
        if (nome.size() < 6 || (nome[0] | 0x20) != 'u' || (nome[1] | 0x20) != 't' || (nome[2] | 0x20) != 'f'
            || nome[3] != '-' || nome[4] != '8' || nome[5] != declaracao[i])
            fora();
    }
    // A declaration yields no event: evento stays false and the caller reads on.
    pos_ += fecho + 2;
    inicioDoDocumento_ = false;
    return true;
}

bool VarreduraXml::lerFim(const char *p, const char *fim)
{
    const char *q = p + 2;
    const char *nome = q;
    while (q < fim && *q != '>' && !branco(*q))
        ++q;
    const std::string_view qualificado(nome, std::size_t(q - nome));
    while (q < fim && branco(*q))
        ++q;
    if (q >= fim)
        return false;
    // The name, with any trailing blanks, must equal the innermost open element's qualified name
    // exactly, prefix included.
    if (*q != '>' || aberturas_.empty() || std::string_view(pilha_).substr(aberturas_.back()) != qualificado)
        fora();
    pilha_.resize(aberturas_.back());
    aberturas_.pop_back();
    // Prefixes deeper than the depth left open belong to the closed element. One declared on an
    // element that made the depth 3 goes when the depth falls back to 2.
    while (!prefixos_.empty() && prefixos_.back().profundidade > aberturas_.size())
        prefixos_.pop_back();
    tipo_ = Fim;
    nome_ = local(qualificado);
    conteudo_ = {};
    pos_ += std::size_t(q + 1 - p);
    return true;
}

// A name of at most one colon, neither first nor last.
const char *lerNome(const char *p, const char *fim)
{
    // Returns p when no name starts there. A second colon, or one not followed by a name start,
    // ends the name and the caller refuses the rest. A name that reaches the window's end returns
    // fim, as does a final colon, and callers read that as incomplete.
    if (p >= fim || !inicioDeNome(static_cast<unsigned char>(*p)))
        return p;
    bool doisPontos = false;
    const char *q = p + 1;
    for (; q < fim; ++q) {
        const auto c = static_cast<unsigned char>(*q);
        if (c == ':' && q + 1 >= fim)
            return fim; // the window ends inside the name
        if (c == ':' && !doisPontos && inicioDeNome(static_cast<unsigned char>(q[1])))
            doisPontos = true;
        else if (!letraDeNome(c))
            break;
    }
    return q;
}

bool VarreduraXml::lerInicio(const char *p, const char *fim, bool &evento)
{
    const char *q = lerNome(p + 1, fim);
    if (q >= fim)
        return false;
    const std::string_view qualificado(p + 1, std::size_t(q - p - 1));
    // Refuses an empty name, a second root element and nesting deeper than 256.
    if (qualificado.empty() || (raizLida_ && aberturas_.empty()) || aberturas_.size() >= kMaxProfundidade)
        fora();
    atributos_.clear();
    const std::size_t prefixosAntes = prefixos_.size();
    // Prefixes pushed while reading an incomplete tag are taken back, because the whole tag is
    // parsed again from '<' after loading.
    const auto incompleto = [&] {
        prefixos_.resize(prefixosAntes);
        return false;
    };
    bool vazio = false;
    for (;;) {
        const char *antes = q;
        while (q < fim && branco(*q))
            ++q;
        if (q >= fim)
            return incompleto();
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 >= fim)
                return incompleto();
            if (q[1] != '>')
                fora();
            vazio = true;
            q += 2;
            break;
        }
        // A name glued to the preceding token, as in <c r="1"s="2">, is refused. The first pass
        // applies the same test right after the element name.
        if (q == antes) // attributes are set apart by blanks
            fora();
        const char *nome = q;
        q = lerNome(q, fim);
        const std::string_view nomeAtributo(nome, std::size_t(q - nome));
        while (q < fim && branco(*q))
            ++q;
        if (q >= fim)
            return incompleto();
        if (nomeAtributo.empty() || *q != '=')
            fora();
        ++q;
        while (q < fim && branco(*q))
            ++q;
        if (q >= fim)
            return incompleto();
        if (*q != '"' && *q != '\'')
            fora();
        // The value runs to the next matching quote; if that lies past the window, the tag is
        // incomplete.
        const char *aspa = static_cast<const char *>(std::memchr(q + 1, *q, std::size_t(fim - q - 1)));
        if (!aspa)
            return incompleto();
        const std::string_view bruto(q + 1, std::size_t(aspa - q - 1));
        q = aspa + 1;
        const bool decodificarValor = conferirCaracteres(bruto, true);
        // Namespace declarations go to prefixos_, not to the attribute list; a default xmlns
        // passes only the character check. The new prefix takes the depth this element will have.
        if (nomeAtributo == "xmlns" || nomeAtributo.substr(0, 6) == "xmlns:") {
            if (nomeAtributo.size() > 6) {
                // An empty value would undeclare a prefix, which is refused.
                if (bruto.empty() || prefixos_.size() == kMaxAtributos)
                    fora();
                prefixos_.push_back({std::string(nomeAtributo.substr(6)), aberturas_.size() + 1});
            }
            continue;
        }
        if (atributos_.size() == kMaxAtributos)
            fora();
        atributos_.push_back({nomeAtributo, bruto, decodificarValor});
    }
    // Names qualified by declared prefixes, each attribute once.
    conferirPrefixo(qualificado, false);
    for (std::size_t i = 0; i < atributos_.size(); ++i) {
        conferirPrefixo(atributos_[i].nome, true);
        // Duplicates are compared by qualified name; with at most 64 attributes, that is at most
        // 2,016 comparisons.
        for (std::size_t j = 0; j < i; ++j)
            if (atributos_[j].nome == atributos_[i].nome)
                fora();
    }
    // From here on, atributo() looks up local names, so prefixes are ignored. With two equal local
    // names, the first one is returned.
    for (Atributo &a : atributos_)
        a.nome = local(a.nome);
    if (decodificados_.size() < atributos_.size())
        decodificados_.resize(atributos_.size());

    aberturas_.push_back(pilha_.size());
    // pilha_ keeps its own copy of the name, since the window may move before the end tag arrives.
    pilha_ += qualificado;
    raizLida_ = true;
    inicioDoDocumento_ = false;
    tipo_ = Inicio;
    nome_ = local(qualificado);
    conteudo_ = {};
    fimPendente_ = vazio;
    // pos_ moves only once the tag is complete.
    pos_ += std::size_t(q - p);
    evento = true;
    return true;
}

void VarreduraXml::conferirPrefixo(std::string_view qualificado, bool emAtributo) const
{
    const std::size_t doisPontos = qualificado.find(':');
    if (doisPontos == std::string_view::npos)
        return;
    const std::string_view prefixo = qualificado.substr(0, doisPontos);
    // The xml prefix is bound by definition, so attributes such as xml:space need no declaration.
    // An element using that prefix still needs one.
    if (emAtributo && prefixo == "xml")
        return;
    // Any prefix declared by an open element counts, since prefixes are dropped only when their
    // element closes.
    for (const Prefixo &p : prefixos_)
        if (p.nome == prefixo)
            return;
    fora();
}

// Values are decoded on request into the attribute's own buffer, so a value is rebuilt on each
// call. The view stays good until the next tag.
std::string_view VarreduraXml::atributo(std::string_view nome)
{
    for (std::size_t i = 0; i < atributos_.size(); ++i)
        if (atributos_[i].nome == nome) {
            if (!atributos_[i].decodificar)
                return atributos_[i].bruto;
            decodificar(atributos_[i].bruto, true, decodificados_[i]);
            return decodificados_[i];
        }
    return {};
}

} // namespace

std::unique_ptr<EventosXml> abrirVarredura(const PacoteZip &pacote, const QString &parte)
{
    // Nothing is read from the part until the first proximo() call.
    return std::make_unique<VarreduraXml>(pacote, parte);
}

} // namespace xlsx
