/*
 * Tokenizes JSON text with a state machine: proximo dispatches on estado_, each lerX helper
 * consumes one token, moves p_ past it and sets valor_, and valorLido or fechar choose the state
 * that follows a finished value. pilha_ holds one byte per open object (1) or array (0), so
 * nesting needs no recursion. pularConteudo and EscreverValorCompacto call proximo in a loop to
 * skip or re-emit a whole container. Every grammar error goes through falhar, which throws
 * ErroEntrada with a line and column, so a caller gets either the next valid token or an
 * exception.
 */
#include "entrada/analisador_json.h"

#include "entrada/erro_entrada.h"
#include "nucleo/texto_ascii.h"
#include "nucleo/texto_json.h"
#include "entrada/leitura_texto.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace {

constexpr char32_t kSubstituto = 0xFFFD;
const char *const kTerminaAntes = "o texto termina antes de o JSON se completar";

bool ehEspaco(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool ehDigito(char c) { return c >= '0' && c <= '9'; }

int valorHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hexadecimal digits at p, or -1.
long lerHex4(const char *p)
{
    long c = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = valorHex(p[i]);
        if (d < 0)
            return -1;
        // Each digit shifts the result four bits left, so "00e9" gives 0xE9; the first non-hex
        // digit returns -1 at once.
        c = c << 4 | d;
    }
    return c;
}

// The first double quote or backslash from p on, 16 bytes at a time; fim if none.
const char *acharAspasOuBarra(const char *p, const char *fim)
{
    const __m128i aspas = _mm_set1_epi8('"'), barra = _mm_set1_epi8('\\');
    while (fim - p >= 16) {
        const __m128i bloco = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Each byte lane equal to '"' or '\\' sets one bit in achados, and the lowest set bit is
        // the first match: a hit in byte 5 gives ctz 5 and p + 5. The tail shorter than 16 bytes
        // is scanned one byte at a time below, so no load goes past fim.
        const int achados = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bloco, aspas), _mm_cmpeq_epi8(bloco, barra)));
        if (achados)
            return p + __builtin_ctz(unsigned(achados));
        p += 16;
    }
    while (p < fim && *p != '"' && *p != '\\')
        ++p;
    return p;
}

} // namespace

// An inicio beyond the text is clamped to its end, so reading then starts at the end of the text.
AnalisadorJson::AnalisadorJson(std::string_view texto, std::size_t inicio, bool umValor)
    : base_(texto.data()), p_(texto.data() + std::min(inicio, texto.size())), fim_(texto.data() + texto.size()),
      umValor_(umValor)
{
}

std::string AnalisadorJson::descreverPosicao(std::string_view texto, std::size_t posicao)
{
    posicao = std::min(posicao, texto.size());
    std::size_t linha = 1, inicioLinha = 0;
    for (std::size_t i = 0; i < posicao; ++i) {
        // Lines are counted where TerminaLinha reports a break at a byte before posicao;
        // inicioLinha ends just after the last such break.
        if (TerminaLinha(texto, i)) {
            ++linha;
            inicioLinha = i + 1;
        }
    }
    std::size_t coluna = 1;
    // Columns count characters: UTF-8 continuation bytes (10xxxxxx) and '\r' are skipped. With
    // "aç" at the start of a line, posicao 3 gives coluna 3, since 'ç' spans two bytes but counts
    // once.
    for (std::size_t i = inicioLinha; i < posicao; ++i)
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80 && texto[i] != '\r')
            ++coluna;
    return "linha " + std::to_string(linha) + ", coluna " + std::to_string(coluna);
}

void AnalisadorJson::falhar(const char *p, const std::string &motivo) const
{
    // The position reported is p's byte offset from the start of the whole text, not from inicio.
    const std::string_view texto(base_, std::size_t(fim_ - base_));
    throw ErroEntrada(QString::fromStdString("JSON inválido: " + motivo + " ("
                                             + descreverPosicao(texto, std::size_t(p - base_)) + ")."));
}

void AnalisadorJson::pularEspacos()
{
    while (p_ < fim_ && ehEspaco(*p_))
        ++p_;
}

void AnalisadorJson::valorLido()
{
    // A finished value inside a container waits for ',' or a closer. At top level, umValor stops
    // at once without looking at the rest; otherwise Fim still requires that only blanks remain.
    estado_ = !pilha_.empty() ? Estado::DepoisDoValor : umValor_ ? Estado::Encerrado : Estado::Fim;
}

AnalisadorJson::Token AnalisadorJson::proximo()
{
    // Reset on every call, so that only lerTexto or lerNumero, which set it, report a token that
    // lies in the text.
    valorNoTexto_ = false;
    if (estado_ == Estado::Encerrado)
        return Token::Fim;
    pularEspacos();
    // posicao() points at the token after the leading blanks; after a comma it is moved again
    // below, so it marks the member or element and not the comma.
    inicioToken_ = std::size_t(p_ - base_);
    switch (estado_) {
    case Estado::Valor:
        return lerValor();
    case Estado::PrimeiroMembro:
        return p_ < fim_ && *p_ == '}' ? fechar('}') : lerNome();
    case Estado::PrimeiroElemento:
        return p_ < fim_ && *p_ == ']' ? fechar(']') : lerValor();
    case Estado::DepoisDoValor: {
        const bool objeto = pilha_.back() != 0;
        if (p_ < fim_ && *p_ == ',') {
            ++p_;
            pularEspacos();
            inicioToken_ = std::size_t(p_ - base_);
            // A comma always requires another item, so "[1,]" fails in lerValor on the ']'.
            return objeto ? lerNome() : lerValor();
        }
        if (p_ < fim_ && *p_ == (objeto ? '}' : ']'))
            return fechar(*p_);
        // falhar always throws, so this case never falls through into Fim.
        if (p_ == fim_)
            falhar(p_, kTerminaAntes);
        falhar(p_, objeto ? "esperava ',' ou '}' depois do valor de um membro"
                          : "esperava ',' ou ']' depois de um elemento");
    }
    case Estado::Fim:
        if (p_ == fim_)
            return Token::Fim;
        falhar(p_, "há mais texto depois do fim do valor JSON");
    case Estado::Encerrado:
        break;
    }
    return Token::Fim;
}

AnalisadorJson::Token AnalisadorJson::lerValor()
{
    // Reaching the end with an empty stack means the text held only blanks; inside a container it
    // means the text was cut short.
    if (p_ == fim_)
        falhar(p_, pilha_.empty() ? "o texto não contém nenhum valor JSON" : kTerminaAntes);
    switch (*p_) {
    case '{':
        // The stack byte tells DepoisDoValor which closer to accept and whether a name or a value
        // follows a comma.
        pilha_.push_back(1);
        ++p_;
        estado_ = Estado::PrimeiroMembro;
        return Token::InicioObjeto;
    case '[':
        pilha_.push_back(0);
        ++p_;
        estado_ = Estado::PrimeiroElemento;
        return Token::InicioVetor;
    case '"':
        lerTexto();
        valorLido();
        return Token::Texto;
    case 't':
        return lerLiteral("true", Token::Verdadeiro);
    case 'f':
        return lerLiteral("false", Token::Falso);
    case 'n':
        return lerLiteral("null", Token::Nulo);
    default:
        if (*p_ == '-' || ehDigito(*p_)) {
            lerNumero();
            valorLido();
            return Token::Numero;
        }
        falhar(p_, "esperava um valor (objeto, vetor, texto entre aspas duplas, número, true, false ou null)");
    }
}

AnalisadorJson::Token AnalisadorJson::lerNome()
{
    if (p_ == fim_)
        falhar(p_, kTerminaAntes);
    if (*p_ != '"')
        falhar(p_, "esperava o nome de um membro entre aspas duplas");
    lerTexto();
    // Only blanks may sit between a name and its ':'. valor_ still holds the name when the Nome
    // token is returned.
    pularEspacos();
    if (p_ == fim_)
        falhar(p_, kTerminaAntes);
    if (*p_ != ':')
        falhar(p_, "esperava ':' depois do nome de um membro");
    ++p_;
    // Estado::Valor makes the next proximo read this member's value.
    estado_ = Estado::Valor;
    return Token::Nome;
}

AnalisadorJson::Token AnalisadorJson::fechar(char fecho)
{
    // Closing a container finishes a value of its parent, which is why valorLido comes after the
    // pop. For the outermost container this leads to Fim or Encerrado.
    pilha_.pop_back();
    ++p_;
    valorLido();
    return fecho == '}' ? Token::FimObjeto : Token::FimVetor;
}

AnalisadorJson::Token AnalisadorJson::lerLiteral(std::string_view palavra, Token token)
{
    // The length check comes first, so memcmp never reads past fim_. "tru" at the end of the text
    // fails here, while "truex" passes, and the 'x' is rejected by the state that follows.
    if (std::size_t(fim_ - p_) < palavra.size() || std::memcmp(p_, palavra.data(), palavra.size()) != 0)
        falhar(p_, "valor inválido: esperava true, false ou null");
    p_ += palavra.size();
    valorLido();
    return token;
}

void AnalisadorJson::lerNumero()
{
    const char *inicio = p_;
    if (*p_ == '-')
        ++p_;
    if (p_ == fim_ || !ehDigito(*p_))
        falhar(inicio, "número inválido: faltam algarismos");
    // A lone zero may not be followed by digits: "0" and "0.5" pass, "01" fails. For "-12.5e+3"
    // the steps take "12", then ".5", then "e+3", and valor_ becomes the whole "-12.5e+3".
    if (*p_ == '0') {
        if (++p_ < fim_ && ehDigito(*p_))
            falhar(inicio, "número inválido: zero à esquerda");
    } else {
        while (p_ < fim_ && ehDigito(*p_))
            ++p_;
    }
    if (p_ < fim_ && *p_ == '.') {
        if (++p_ == fim_ || !ehDigito(*p_))
            falhar(inicio, "número inválido: faltam algarismos depois do ponto");
        while (p_ < fim_ && ehDigito(*p_))
            ++p_;
    }
    if (p_ < fim_ && (*p_ == 'e' || *p_ == 'E')) {
        if (++p_ < fim_ && (*p_ == '+' || *p_ == '-'))
            ++p_;
        if (p_ == fim_ || !ehDigito(*p_))
            falhar(inicio, "número inválido: faltam algarismos no expoente");
        while (p_ < fim_ && ehDigito(*p_))
            ++p_;
    }
    // The number is kept as its literal text and never converted.
    valor_ = std::string_view(inicio, std::size_t(p_ - inicio));
    valorNoTexto_ = true;
}

void AnalisadorJson::lerTexto()
{
    // abre is the opening quote, where errors about an unclosed string point; trecho marks the
    // start of the raw run not yet copied into buffer_.
    const char *const abre = p_++;
    const char *trecho = p_;
    bool escapado = false;
    for (;;) {
        p_ = acharAspasOuBarra(p_, fim_);
        if (p_ == fim_)
            falhar(abre, "texto sem as aspas duplas de fechamento");
        if (*p_ == '"')
            break;
        if (!escapado) {
            // buffer_ is cleared only at the first escape of a string. A string without escapes
            // never touches it, and an escaped one overwrites what an earlier token left there.
            buffer_.clear();
            escapado = true;
        }
        buffer_.append(trecho, p_);
        const char *const barra = p_;
        // A backslash as the last byte leaves room for neither an escape letter nor a closing
        // quote.
        if (fim_ - p_ < 2)
            falhar(abre, "texto sem as aspas duplas de fechamento");
        const char e = p_[1];
        p_ += 2;
        switch (e) {
        case '"':
            buffer_.push_back('"');
            break;
        case '\\':
            buffer_.push_back('\\');
            break;
        case '/':
            buffer_.push_back('/');
            break;
        case 'b':
            buffer_.push_back('\b');
            break;
        case 'f':
            buffer_.push_back('\f');
            break;
        case 'n':
            buffer_.push_back('\n');
            break;
        case 'r':
            buffer_.push_back('\r');
            break;
        case 't':
            buffer_.push_back('\t');
            break;
        case 'u': {
            const long c = fim_ - p_ >= 4 ? lerHex4(p_) : -1;
            if (c < 0)
                falhar(barra, "sequência \\u sem quatro algarismos hexadecimais");
            p_ += 4;
            char32_t ponto = char32_t(c);
            if (c >= 0xD800 && c <= 0xDBFF) {
                // A surrogate pair makes one character; half of one cannot be written in
                // UTF-8 and becomes the replacement character.
                const long baixo = fim_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u' ? lerHex4(p_ + 2) : -1;
                if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
                    ponto = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(baixo) - 0xDC00);
                    p_ += 6;
                } else {
                    // Nothing after a lone high half is consumed here, so whatever follows is read
                    // by the loop as usual.
                    ponto = kSubstituto;
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                ponto = kSubstituto;
            }
            AcrescentarUtf8(buffer_, ponto);
            break;
        }
        default:
            falhar(barra, "sequência de escape inválida");
        }
        trecho = p_;
    }
    // An escaped string ends with its last raw run appended and valor_ viewing buffer_, which is
    // why valor() lasts only until the next call; an unescaped one is viewed straight in the text.
    // The final increment steps over the closing quote.
    if (escapado) {
        buffer_.append(trecho, p_);
        valor_ = buffer_;
    } else {
        valor_ = std::string_view(trecho, std::size_t(p_ - trecho));
        valorNoTexto_ = true;
    }
    ++p_;
}

std::size_t AnalisadorJson::pularConteudo()
{
    // This is called right after an opening token, so pilha_ has size base + 1; the loop ends when
    // a closer brings it back to base.
    const std::size_t base = pilha_.size() - 1;
    const bool objeto = pilha_.back() != 0;
    std::size_t filhos = 0;
    for (;;) {
        const Token t = proximo();
        const std::size_t d = pilha_.size();
        if (t == Token::FimObjeto || t == Token::FimVetor) {
            if (d == base)
                return filhos;
        } else if (objeto) {
            // A member is counted by its Nome token at the container's own depth, base + 1.
            filhos += t == Token::Nome && d == base + 1;
        } else {
            const bool abre = t == Token::InicioObjeto || t == Token::InicioVetor;
            // An opening token has already pushed its byte, so a direct child that is a container
            // shows depth base + 2. For "[1,[2],3]" with base 0, the 1 at depth 1, the '[' at
            // depth 2 and the 3 at depth 1 count, while the 2 at depth 2 does not, giving 3.
            filhos += d == base + 1 + (abre ? 1 : 0);
        }
    }
}

namespace {
// Writes one scalar token; opening, closing, Nome and Fim tokens add nothing.
void escreverEscalar(AnalisadorJson::Token t, std::string_view valor, std::string &saida)
{
    using Token = AnalisadorJson::Token;
    switch (t) {
    case Token::Texto:
        EscreverTextoJson(saida, valor);
        break;
    case Token::Numero:
        saida.append(valor);
        break;
    case Token::Verdadeiro:
        saida.append("true");
        break;
    case Token::Falso:
        saida.append("false");
        break;
    case Token::Nulo:
        saida.append("null");
        break;
    default:
        break;
    }
}
} // namespace

void EscreverValorCompacto(AnalisadorJson &analisador, AnalisadorJson::Token primeiro, std::string &saida)
{
    using Token = AnalisadorJson::Token;
    if (primeiro != Token::InicioObjeto && primeiro != Token::InicioVetor) {
        escreverEscalar(primeiro, analisador.valor(), saida);
        return;
    }
    // The opening token already pushed its byte, so base is the depth its matching closer returns
    // to.
    const std::size_t base = analisador.profundidade() - 1;
    saida.push_back(primeiro == Token::InicioObjeto ? '{' : '[');
    // virgula says whether a ',' must come before the next item. It is set after a value or a
    // nested closer, and cleared after a name or an opener, since their content follows without
    // one. For {"a":[1,2]} the output is {"a":[1,2]}, with the name written through
    // EscreverTextoJson.
    bool virgula = false;
    for (;;) {
        const Token t = analisador.proximo();
        switch (t) {
        case Token::FimObjeto:
        case Token::FimVetor:
            saida.push_back(t == Token::FimObjeto ? '}' : ']');
            if (analisador.profundidade() == base)
                return;
            virgula = true;
            break;
        case Token::Nome:
            if (virgula)
                saida.push_back(',');
            EscreverTextoJson(saida, analisador.valor());
            saida.push_back(':');
            virgula = false;
            break;
        case Token::InicioObjeto:
        case Token::InicioVetor:
            if (virgula)
                saida.push_back(',');
            saida.push_back(t == Token::InicioObjeto ? '{' : '[');
            virgula = false;
            break;
        case Token::Fim:
            return;
        default:
            if (virgula)
                saida.push_back(',');
            escreverEscalar(t, analisador.valor(), saida);
            virgula = true;
        }
    }
}
