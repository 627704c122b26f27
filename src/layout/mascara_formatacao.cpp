#include "layout/mascara_formatacao.h"

#include "layout/leitura_data.h"
#include "layout/mascara_data.h"
#include "layout/mascara_edicao.h"
#include "layout/mascara_numero.h"
#include "layout/texto_mascara.h"
#include "nucleo/texto_ascii.h"

#include <QVarLengthArray>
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

// The same on UTF-8 text, in place while each letter's case form takes as many bytes as
// the letter; one that takes more or fewer (ı and I) moves the rest of the text.
template <bool Maiusculas>
void trocarCaixaUtf8(std::string_view valor, std::string &saida)
{
    saida.assign(valor);
    auto *const inicio = reinterpret_cast<unsigned char *>(saida.data());
    const auto *const fim = inicio + saida.size();
    for (unsigned char *p = inicio; p != fim;) {
        if (*p < 0x80) {
            *p = (unsigned char)trocarLetra<Maiusculas>(*p);
            ++p;
            continue;
        }
        char32_t c = 0;
        const int n = lerUtf8(p, fim, c);
        if (n == 0) {
            ++p;
            continue;
        }
        const char32_t t = trocarLetra<Maiusculas>(c);
        const int m = tamanhoUtf8(t);
        if (m == n) {
            escreverUtf8(t, reinterpret_cast<char *>(p));
            p += n;
            continue;
        }
        const std::size_t feito = std::size_t(p - inicio);
        std::string resto;
        trocarCaixaUtf8<Maiusculas>(valor.substr(feito + std::size_t(n)), resto);
        saida.resize(feito + std::size_t(m));
        escreverUtf8(t, saida.data() + feito);
        saida += resto;
        return;
    }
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
