#include "gravacao_paralela.h"

#include <deque>
#include <future>
#include <thread>

namespace {

constexpr int kLinhasPorBloco = 16384;

struct Bloco {
    std::string bytes;
    bool foraDaPagina = false;
};

} // namespace

bool GravarLinhasDaGrade(const ParametrosSaida &parametros, const GridDados &grade, const TabelaMapeamento &config,
                         QIODevice &destino, bool utf8, bool &foraDaPagina)
{
    foraDaPagina = false;
    const CodificadorAnsi codificador;
    const int inicio = PrimeiraLinhaGerada(parametros);
    const int fim = std::max(inicio, grade.rowCount());
    const int blocos = (fim - inicio + kLinhasPorBloco - 1) / kLinhasPorBloco;
    const auto gerarBloco = [&](int b) {
        Bloco bloco;
        const int de = inicio + b * kLinhasPorBloco;
        GerarLinhasDaGrade(parametros, grade, config, de, std::min(fim, de + kLinhasPorBloco),
                           [&](std::string_view linha) {
                               if (!bloco.foraDaPagina && !AcrescentarLinhaArquivo(linha, utf8, codificador, bloco.bytes))
                                   bloco.foraDaPagina = true;
                           });
        return bloco;
    };
    if (utf8 && destino.write("\xEF\xBB\xBF", 3) != 3)
        return false;
    // One block more than cores in flight keeps every core busy while the oldest is written.
    const std::size_t emVoo = std::max(1u, std::thread::hardware_concurrency()) + 1;
    std::deque<std::future<Bloco>> fila;
    int proximo = 0;
    bool gravou = true;
    while (proximo < blocos || !fila.empty()) {
        while (proximo < blocos && fila.size() < emVoo && gravou && !foraDaPagina)
            fila.push_back(std::async(std::launch::async, gerarBloco, proximo++));
        if (fila.empty())
            break;
        const Bloco bloco = fila.front().get();
        fila.pop_front();
        if (!gravou || foraDaPagina)
            continue; // only waiting for the blocks already started
        if (bloco.foraDaPagina) {
            foraDaPagina = true;
            continue;
        }
        gravou = destino.write(bloco.bytes.data(), qint64(bloco.bytes.size())) == qint64(bloco.bytes.size());
    }
    return gravou;
}
