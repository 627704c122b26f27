#include "lote/saida_json_linhas.h"

#include "entrada/erro_entrada.h"
#include "entrada/leitura_texto.h"
#include "entrada/texto_delimitado.h"
#include "nucleo/texto_json.h"
#include "processamento/divisor_de_bloco.h"
#include "processamento/gravacao_paralela.h"
#include "processamento/paralelo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// A long text is escaped a piece at a time, so the buffer stays small whatever the cell.
constexpr std::size_t kPedaco = 64 * 1024;

// A row whose escaped text may pass this is written cell by cell, each in pieces.
constexpr std::size_t kLinhaCurta = 1 << 20;

// Appends one row to saida: the fields, then empty cells up to colunas. A short row is
// escaped into rascunho (kLinhaCurta bytes) and appended at once; limpos tells the fields
// that need no escaping.
void acrescentarLinha(std::string &saida, const std::vector<std::string_view> &campos, const uint8_t *limpos,
                      std::size_t colunas, char *rascunho)
{
    std::size_t limite = 3 + 3 * colunas;
    for (const std::string_view campo : campos)
        limite += kBytesPorByteEscapado * campo.size();
    if (limite > kLinhaCurta) {
        for (std::size_t c = 0; c < colunas; ++c) {
            saida.push_back(c == 0 ? '[' : ',');
            EscreverTextoJson(saida, c < campos.size() ? campos[c] : std::string_view());
        }
        saida.append(colunas == 0 ? "[]\n" : "]\n");
        return;
    }
    char *p = rascunho;
    *p++ = '[';
    const std::size_t n = campos.size();
    for (std::size_t c = 0; c < n; ++c) {
        if (c > 0)
            *p++ = ',';
        *p++ = '"';
        const std::string_view campo = campos[c];
        if (limpos[c]) {
            std::memcpy(p, campo.data(), campo.size());
            p += campo.size();
        } else {
            p = EscaparTextoJson(p, campo);
        }
        *p++ = '"';
    }
    for (std::size_t c = n; c < colunas; ++c) {
        std::memcpy(p, c == 0 ? "\"\"" : ",\"\"", c == 0 ? 2 : 3);
        p += c == 0 ? 2 : 3;
    }
    *p++ = ']';
    *p++ = '\n';
    saida.append(rascunho, std::size_t(p - rascunho));
}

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

std::optional<bool> EscreverTextoComoJsonLinhas(std::string_view texto, std::FILE *arquivo)
{
    if (texto.empty())
        return std::nullopt;
    const char delimitador = DetectarDelimitadorDoTexto(texto);
    const std::vector<std::size_t> inicios = InicioDosBlocosDeLinhas(texto, 0);
    const int blocos = int(inicios.size()) - 1;
    const auto divisor = [&](int b, bool comEspeciais) {
        const std::size_t inicio = inicios[std::size_t(b)];
        return DivisorDeBloco(texto.substr(inicio, inicios[std::size_t(b) + 1] - inicio), delimitador, comEspeciais);
    };

    // First how wide the grid is (its widest line), and whether the load would take it.
    std::vector<DivisorDeBloco::Contagem> contagens(inicios.size());
    try {
        ParaCadaBlocoEmParalelo(blocos, [&](int b) { contagens[std::size_t(b)] = divisor(b, false).contar(); });
    } catch (const ErroEntrada &) {
        return std::nullopt;
    }
    DivisorDeBloco::Contagem total;
    for (const DivisorDeBloco::Contagem &c : contagens) {
        total.linhas += c.linhas;
        total.maisCampos = std::max(total.maisCampos, c.maisCampos);
        if (c.registroNaoELinha)
            return std::nullopt; // records over several lines, or a quote to tell about: the grid's way
    }
    if (total.linhas > std::size_t(std::numeric_limits<int>::max() / 2)
        || total.linhas * total.maisCampos > MaximoCelulasDoTexto(texto.size()))
        return std::nullopt;

    const auto gerar = [&](int b, BlocoTexto &bloco) {
        const std::unique_ptr<char[]> rascunho(new char[kLinhaCurta]);
        bloco.bytes.reserve((inicios[std::size_t(b) + 1] - inicios[std::size_t(b)]) * 3 / 2 + 4096);
        DivisorDeBloco linhas = divisor(b, true);
        linhas.paraCadaLinha([&](const std::vector<std::string_view> &campos) {
            acrescentarLinha(bloco.bytes, campos, linhas.camposSemEspeciais().data(), total.maisCampos, rascunho.get());
        });
    };
    const auto escrever = [arquivo](const BlocoTexto &bloco) {
        return std::fwrite(bloco.bytes.data(), 1, bloco.bytes.size(), arquivo) == bloco.bytes.size();
    };
    return ConsumirBlocosEmOrdem(blocos, gerar, escrever) == DesfechoGravacao::Gravada && std::fflush(arquivo) == 0;
}
