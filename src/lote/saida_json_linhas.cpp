#include "lote/saida_json_linhas.h"

#include "nucleo/texto_json.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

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
            if (!garantirEspaco(kBytesPorByteEscapado * std::min(texto.size(), kPedaco)))
                return false;
            char *p = buffer.data() + usado;
            *p++ = c == 1 ? '[' : ',';
            if (c < grade.columnCount()) {
                *p++ = '"';
                for (std::size_t i = 0;;) {
                    const std::string_view pedaco = texto.substr(i, kPedaco);
                    p = EscaparTextoJson(p, pedaco);
                    i += pedaco.size();
                    if (i >= texto.size())
                        break;
                    usado = std::size_t(p - buffer.data());
                    if (!garantirEspaco(kBytesPorByteEscapado * kPedaco))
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
