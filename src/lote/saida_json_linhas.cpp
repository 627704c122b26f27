#include "lote/saida_json_linhas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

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

// Writes texto escaped for a JSON string at p, which has room for 6 bytes per byte of texto.
char *escreverEscapado(char *p, std::string_view texto)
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

// A long text is escaped a piece at a time, so the buffer stays small whatever the cell.
constexpr std::size_t kPedaco = 64 * 1024;

} // namespace

bool EscreverJsonLinhas(const GridDados &grade, std::FILE *arquivo)
{
    std::vector<char> buffer(std::size_t(1) << 20);
    std::size_t usado = 0;
    const auto despejar = [&] {
        const bool ok = std::fwrite(buffer.data(), 1, usado, arquivo) == usado;
        usado = 0;
        return ok;
    };
    // Room for a piece of escaped text, its quotes, the separator and the line's end.
    const auto garantirEspaco = [&](std::size_t bytes) { return usado + bytes + 8 <= buffer.size() || despejar(); };
    for (int r = 1; r < grade.rowCount(); ++r) {
        for (int c = 1; c < grade.columnCount() || c == 1; ++c) {
            const std::string_view texto = c < grade.columnCount() ? grade.celulaUtf8(c, r) : std::string_view();
            if (!garantirEspaco(6 * std::min(texto.size(), kPedaco)))
                return false;
            char *p = buffer.data() + usado;
            *p++ = c == 1 ? '[' : ',';
            if (c < grade.columnCount()) {
                *p++ = '"';
                for (std::size_t i = 0;;) {
                    const std::string_view pedaco = texto.substr(i, kPedaco);
                    p = escreverEscapado(p, pedaco);
                    i += pedaco.size();
                    if (i >= texto.size())
                        break;
                    usado = std::size_t(p - buffer.data());
                    if (!garantirEspaco(6 * kPedaco))
                        return false;
                    p = buffer.data() + usado;
                }
                *p++ = '"';
            }
            if (c + 1 >= grade.columnCount()) {
                *p++ = ']';
                *p++ = '\n';
            }
            usado = std::size_t(p - buffer.data());
        }
    }
    return despejar() && std::fflush(arquivo) == 0;
}
