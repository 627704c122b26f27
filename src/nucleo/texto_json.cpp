#include "nucleo/texto_json.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// True when one of the 8 bytes of x is a control character, a double quote or a backslash
// (the bytes JSON must escape): the usual "has a zero byte" trick on x, x ^ '"' and x ^ '\\'.
bool precisaEscapar(uint64_t x)
{
    constexpr uint64_t kUns = 0x0101010101010101ull, kAltos = 0x8080808080808080ull;
    const auto temZero = [](uint64_t v) { return (v - kUns) & ~v & kAltos; };
    const uint64_t controle = (x - 0x2020202020202020ull) & ~x & kAltos;
    return (controle | temZero(x ^ (kUns * '"')) | temZero(x ^ (kUns * '\\'))) != 0;
}

// A long text is escaped a piece at a time, so that the room reserved for it stays small.
constexpr std::size_t kPedaco = 64 * 1024;

} // namespace

char *EscaparTextoJson(char *p, std::string_view texto)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t i = 0;
    // Most texts need no escaping: copy them 8 bytes at a time.
    for (; i + 8 <= texto.size(); i += 8) {
        uint64_t bloco;
        std::memcpy(&bloco, texto.data() + i, 8);
        if (precisaEscapar(bloco))
            break;
        std::memcpy(p, &bloco, 8);
        p += 8;
    }
    for (; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            *p++ = char(c);
            continue;
        }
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
