#include "layout/mascara_formatacao.h"

#include "layout/leitura_data.h"
#include "layout/mascara_data.h"
#include "layout/mascara_edicao.h"
#include "layout/mascara_numero.h"
#include "layout/texto_mascara.h"
#include "nucleo/texto_ascii.h"

#include <QVarLengthArray>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

struct MascaraAnalisada {
    TipoMascara tipo = TipoMascara::Vazia;
    std::optional<LeitorDatas> leitor;
    std::optional<MascaraData> data;
    std::optional<MascaraNumero> numero;
    std::optional<MascaraEdicao> edicao;
};

namespace {

const std::shared_ptr<const MascaraAnalisada> &mascaraVazia()
{
    static const std::shared_ptr<const MascaraAnalisada> vazia = std::make_shared<MascaraAnalisada>();
    return vazia;
}

// ">" and "<": every letter takes its simple (one-to-one) upper or lower case form, so the
// text keeps its number of characters: ú and Ú, ç and Ç swap, ß (upper case "SS") stays.
template <bool Maiusculas>
char32_t trocarLetra(char32_t c)
{
    if (c < 0x80) {
        return Maiusculas ? MaiusculaAscii(c) : MinusculaAscii(c);
    }
    return Maiusculas ? QChar::toUpper(c) : QChar::toLower(c);
}

template <bool Maiusculas>
void trocarCaixa(QString &texto)
{
    char16_t *p = reinterpret_cast<char16_t *>(texto.data());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            p[i] = char16_t(trocarLetra<Maiusculas>(c));
        } else if (!QChar::isSurrogate(c)) {
            const char32_t t = trocarLetra<Maiusculas>(c);
            if (!QChar::requiresSurrogates(t))
                p[i] = char16_t(t);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t t = trocarLetra<Maiusculas>(QChar::surrogateToUcs4(c, p[i + 1]));
            if (QChar::requiresSurrogates(t)) {
                p[i] = QChar::highSurrogate(t);
                p[i + 1] = QChar::lowSurrogate(t);
            }
            ++i;
        }
    }
}

// The code point of the well-formed UTF-8 sequence at p and its length, or 0 when the
// bytes there are no such sequence (they are then kept as they are).
int lerUtf8(const unsigned char *p, const unsigned char *fim, char32_t &c)
{
    const unsigned char b = p[0];
    int n = 0;
    char32_t minimo = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, c = b & 0x1F, minimo = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, c = b & 0x0F, minimo = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, c = b & 0x07, minimo = 0x10000;
    } else {
        return 0;
    }
    if (fim - p < n)
        return 0;
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

int tamanhoUtf8(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void escreverUtf8(char32_t c, char *p)
{
    const int n = tamanhoUtf8(c);
    if (n == 1) {
        p[0] = char(c);
        return;
    }
    static constexpr unsigned char kInicio[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int k = n - 1; k > 0; --k, c >>= 6)
        p[k] = char(0x80 | (c & 0x3F));
    p[0] = char(kInicio[n] | c);
}

// The case form of every character below U+0800 (one or two bytes in UTF-8), worked out once.
template <bool Maiusculas>
[[gnu::always_inline]] inline char32_t trocarLetraCurta(char32_t c)
{
    static const auto tabela = [] {
        std::array<char32_t, 0x800> t{};
        for (char32_t i = 0; i < t.size(); ++i)
            t[i] = trocarLetra<Maiusculas>(i);
        return t;
    }();
    return c < 0x800 ? tabela[c] : trocarLetra<Maiusculas>(c);
}

// Eight ASCII bytes with their letters of the other case changed (the bytes from 'a' to
// 'z', or 'A' to 'Z', get their 0x20 bit flipped; no carry crosses a byte below 0x80).
template <bool Maiusculas>
std::uint64_t trocarCaixaAscii(std::uint64_t palavra)
{
    constexpr std::uint64_t kUns = 0x0101010101010101ull;
    constexpr unsigned char primeira = Maiusculas ? 'a' : 'A', ultima = Maiusculas ? 'z' : 'Z';
    const std::uint64_t desde = palavra + kUns * (0x80 - primeira);
    const std::uint64_t depois = palavra + kUns * (0x80 - ultima - 1);
    return palavra ^ (((desde & ~depois) & (kUns * 0x80)) >> 2);
}

// The same on UTF-8 text, written into saida byte for byte while each letter's case form
// takes as many bytes as the letter; one that takes more or fewer (ı and I) moves the rest.
template <bool Maiusculas>
void trocarCaixaUtf8(std::string_view valor, std::string &saida)
{
    if (std::less_equal<const char *>()(saida.data(), valor.data())
        && std::less<const char *>()(valor.data(), saida.data() + saida.capacity())) {
        const std::string copia(valor); // a value inside saida itself
        trocarCaixaUtf8<Maiusculas>(copia, saida);
        return;
    }
    const std::size_t n = valor.size();
    saida.resize(n + 8); // room for a whole word from the last byte on; cut at the end
    const auto *const origem = reinterpret_cast<const unsigned char *>(valor.data());
    auto *const destino = reinterpret_cast<unsigned char *>(saida.data());
    for (std::size_t i = 0; i < n;) {
        // Eight bytes at a time (the last ones padded with zeros, which stay as they are).
        std::uint64_t palavra;
        if (n - i >= 8)
            std::memcpy(&palavra, origem + i, 8);
        else
            palavra = PalavraCurta(valor.data() + i, n - i);
        const std::uint64_t altos = palavra & 0x8080808080808080ull;
        const std::uint64_t trocada = trocarCaixaAscii<Maiusculas>(palavra);
        std::memcpy(destino + i, &trocada, 8);
        if (altos == 0) {
            i += std::min<std::size_t>(8, n - i);
            continue;
        }
        // The bytes below the first that is not ASCII came out right: a carry only moves
        // up from such a byte. Those from it on are written again below.
        i += std::size_t(__builtin_ctzll(altos) >> 3);
        // Two bytes whose case form takes two bytes too, as every accented Latin letter.
        if (origem[i] >= 0xC2 && origem[i] <= 0xDF && n - i >= 2 && (origem[i + 1] & 0xC0) == 0x80) {
            const char32_t t = trocarLetraCurta<Maiusculas>(char32_t((origem[i] & 0x1F) << 6 | (origem[i + 1] & 0x3F)));
            if (t >= 0x80 && t < 0x800) {
                destino[i] = static_cast<unsigned char>(0xC0 | (t >> 6));
                destino[i + 1] = static_cast<unsigned char>(0x80 | (t & 0x3F));
                i += 2;
                continue;
            }
        }
        char32_t c = 0;
        const int tamanho = lerUtf8(origem + i, origem + n, c);
        if (tamanho == 0) { // not UTF-8: kept as it is
            destino[i] = origem[i];
            ++i;
            continue;
        }
        const char32_t t = trocarLetraCurta<Maiusculas>(c);
        const int m = tamanhoUtf8(t);
        if (m == tamanho) {
            escreverUtf8(t, reinterpret_cast<char *>(destino + i));
            i += std::size_t(tamanho);
            continue;
        }
        std::string resto;
        trocarCaixaUtf8<Maiusculas>(valor.substr(i + std::size_t(tamanho)), resto);
        saida.resize(i + std::size_t(m));
        escreverUtf8(t, saida.data() + i);
        saida += resto;
        return;
    }
    saida.resize(n);
}

} // namespace

QString SomenteNumeros(QStringView texto)
{
    QString saida(texto.size(), Qt::Uninitialized);
    QChar *fim = saida.data();
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            *fim++ = c;
    saida.truncate(fim - saida.constData());
    return saida;
}

MascaraCompilada::MascaraCompilada() : analise_(mascaraVazia()) {}

MascaraCompilada::MascaraCompilada(const QString &mascara, const ConfiguracoesFormato &cfg)
{
    auto analise = std::make_shared<MascaraAnalisada>();
    analise->tipo = ClassificarMascara(mascara);
    switch (analise->tipo) {
    case TipoMascara::Data:
        analise->leitor.emplace(cfg);
        analise->data.emplace(mascara, cfg);
        break;
    case TipoMascara::Numero:
        analise->numero.emplace(mascara, cfg);
        break;
    case TipoMascara::Edicao:
        analise->edicao.emplace(mascara, cfg);
        break;
    default:
        break;
    }
    analise_ = std::move(analise);
}

bool MascaraCompilada::vazia() const { return analise_->tipo == TipoMascara::Vazia; }

QString MascaraCompilada::falhaPropria() const
{
    return analise_->numero ? analise_->numero->falhaPropria() : QString();
}

TipoMascara MascaraCompilada::tipo() const { return analise_->tipo; }

QString MascaraCompilada::aplicar(QStringView valor) const
{
    const TipoMascara tipo = analise_->tipo;
    if (tipo == TipoMascara::Maiusculas || tipo == TipoMascara::Minusculas) {
        QString saida = valor.toString();
        if (tipo == TipoMascara::Maiusculas)
            trocarCaixa<true>(saida);
        else
            trocarCaixa<false>(saida);
        return saida;
    }
    TextoSaida saida;
    escrever(valor, saida);
    return saida.texto();
}

void MascaraCompilada::escrever(QStringView valor, TextoSaida &saida) const
{
    const MascaraAnalisada &a = *analise_;
    switch (a.tipo) {
    case TipoMascara::Maiusculas:
    case TipoMascara::Minusculas:
    case TipoMascara::Vazia:
        break;
    case TipoMascara::Data: {
        DataHora d;
        if (!a.leitor->ler(valor, d))
            throw ErroFormatacao(QStringLiteral("Could not convert variant of type (UnicodeString) into type (Date)"));
        a.data->escrever(d, saida);
        break;
    }
    case TipoMascara::Numero:
        a.numero->aplicar(valor, saida);
        break;
    case TipoMascara::Edicao:
        a.edicao->aplicar(valor, saida);
        break;
    }
}

void MascaraCompilada::aplicarUtf8(std::string_view valor, std::string &saida) const
{
    const TipoMascara tipo = analise_->tipo;
    if (tipo == TipoMascara::Maiusculas || tipo == TipoMascara::Minusculas) {
        if (tipo == TipoMascara::Maiusculas)
            trocarCaixaUtf8<true>(valor, saida);
        else
            trocarCaixaUtf8<false>(valor, saida);
        return;
    }
    if (tipo == TipoMascara::Vazia) {
        saida.clear();
        return;
    }
    if (tipo == TipoMascara::Data) {
        // The common plain date, read and written in bytes.
        DataHora d;
        saida.clear();
        if (analise_->leitor->lerDataSimples(valor, d) && analise_->data->escreverAscii(d, saida))
            return;
    }
    aplicarUtf8PorTexto(valor, saida);
}

// Apart, so that the fast cases above keep a small stack frame.
[[gnu::noinline]] void MascaraCompilada::aplicarUtf8PorTexto(std::string_view valor, std::string &saida) const
{
    // Most values are short ASCII: widened on the stack, and the result narrowed back,
    // without the two conversions through the heap.
    QVarLengthArray<char16_t, 128> largo;
    for (const char c : valor) {
        if (static_cast<unsigned char>(c) >= 0x80)
            break;
        largo.append(char16_t(c));
    }
    TextoSaida texto;
    if (largo.size() == qsizetype(valor.size()))
        escrever(QStringView(largo.constData(), largo.size()), texto);
    else
        escrever(QString::fromUtf8(valor.data(), qsizetype(valor.size())), texto);
    const QStringView resultado = texto.vista();
    saida.clear();
    for (const QChar c : resultado) {
        if (c.unicode() >= 0x80) {
            const QByteArray bytes = resultado.toUtf8();
            saida.assign(bytes.constData(), std::size_t(bytes.size()));
            return;
        }
        saida.push_back(char(c.unicode()));
    }
}

QString AplicarFormatacao(const QString &mascara, const QString &valor)
{
    return MascaraCompilada(mascara).aplicar(valor);
}
