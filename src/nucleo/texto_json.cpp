#include "nucleo/texto_json.h"

#include "nucleo/texto_ascii.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A flag in the top bit of each of the 8 bytes of x that is a control character, a double
// quote or a backslash (the bytes JSON must escape): the usual "has a zero byte" trick on x,
// x ^ '"' and x ^ '\\'. Only the lowest flag is sure (a borrow may raise those above it).
uint64_t aEscapar(uint64_t x)
{
    constexpr uint64_t kUns = 0x0101010101010101ull, kAltos = 0x8080808080808080ull;
    const auto temZero = [](uint64_t v) { return (v - kUns) & ~v & kAltos; };
    const uint64_t controle = (x - 0x2020202020202020ull) & ~x & kAltos;
    return controle | temZero(x ^ (kUns * '"')) | temZero(x ^ (kUns * '\\'));
}

char *escaparByte(char *p, unsigned char c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *p++ = '\\';
    switch (c) {
    case '"':
        *p++ = '"';
        break;
    case '\\':
        *p++ = '\\';
        break;
    case '\b':
        *p++ = 'b';
        break;
    case '\f':
        *p++ = 'f';
        break;
    case '\n':
        *p++ = 'n';
        break;
    case '\r':
        *p++ = 'r';
        break;
    case '\t':
        *p++ = 't';
        break;
    default:
        std::memcpy(p, "u00", 3);
        p += 3;
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 15];
    }
    return p;
}

// A long text is escaped a piece at a time, so that the room reserved for it stays small.
constexpr std::size_t kPedaco = 64 * 1024;

} // namespace

char *EscaparTextoJson(char *p, std::string_view texto)
{
    const char *s = texto.data();
    const char *const fim = s + texto.size();
    // Most bytes need no escaping: they go 8 at a time, up to the first that does, and on
    // from the byte after it. While 8 bytes remain there is room for 8 more at p.
    while (fim - s >= 8) {
        uint64_t bloco;
        std::memcpy(&bloco, s, 8);
        std::memcpy(p, &bloco, 8);
        const uint64_t marcas = aEscapar(bloco);
        if (marcas == 0) {
            s += 8;
            p += 8;
            continue;
        }
        const auto antes = std::size_t(__builtin_ctzll(marcas) >> 3);
        s += antes;
        p = escaparByte(p + antes, static_cast<unsigned char>(*s++));
    }
    // The last 2 to 7 bytes in one word too, read without reading past the text (the zero
    // bytes above them are flagged, and left out). A byte that needs escaping
    // sends them to the loop below.
    if (const auto resto = std::size_t(fim - s); resto >= 2) {
        const uint64_t bloco = PalavraCurta(s, resto);
        if ((aEscapar(bloco) & ((uint64_t(1) << (8 * resto)) - 1)) == 0) {
            std::memcpy(p, &bloco, 8); // room for 6 bytes per byte left, so for 8
            return p + resto;
        }
    }
    for (; s < fim; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (c >= 0x20 && c != '"' && c != '\\')
            *p++ = char(c);
        else
            p = escaparByte(p, c);
    }
    return p;
}

void EscreverTextoJson(std::string &saida, std::string_view texto)
{
    saida.push_back('"');
    for (std::size_t i = 0; i < texto.size(); i += kPedaco) {
        const std::string_view pedaco = texto.substr(i, kPedaco);
        const std::size_t antes = saida.size();
        saida.resize(antes + kBytesPorByteEscapado * pedaco.size());
        saida.resize(std::size_t(EscaparTextoJson(saida.data() + antes, pedaco) - saida.data()));
    }
    saida.push_back('"');
}
