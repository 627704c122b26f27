#include "saida_json_linhas.h"

#include <string>
#include <string_view>

namespace {

void acrescentarTextoJson(std::string &saida, std::string_view texto)
{
    static constexpr char kHex[] = "0123456789abcdef";
    saida.push_back('"');
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        saida.append(texto.substr(inicio, i - inicio));
        inicio = i + 1;
        switch (c) {
        case '"': saida += "\\\""; break;
        case '\\': saida += "\\\\"; break;
        case '\n': saida += "\\n"; break;
        case '\r': saida += "\\r"; break;
        case '\t': saida += "\\t"; break;
        default:
            saida += "\\u00";
            saida.push_back(kHex[c >> 4]);
            saida.push_back(kHex[c & 15]);
        }
    }
    saida.append(texto.substr(inicio));
    saida.push_back('"');
}

} // namespace

bool EscreverJsonLinhas(const GridDados &grade, std::FILE *arquivo)
{
    constexpr std::size_t kBloco = 1 << 20;
    std::string saida;
    saida.reserve(kBloco + 4096);
    for (int r = 1; r < grade.rowCount(); ++r) {
        saida.push_back('[');
        for (int c = 1; c < grade.columnCount(); ++c) {
            if (c > 1)
                saida.push_back(',');
            acrescentarTextoJson(saida, grade.celulaUtf8(c, r));
        }
        saida += "]\n";
        if (saida.size() >= kBloco) {
            if (std::fwrite(saida.data(), 1, saida.size(), arquivo) != saida.size())
                return false;
            saida.clear();
        }
    }
    return std::fwrite(saida.data(), 1, saida.size(), arquivo) == saida.size() && std::fflush(arquivo) == 0;
}
