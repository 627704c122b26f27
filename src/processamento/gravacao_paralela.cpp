/*
 * Generates blocks on worker threads while the calling thread hands the finished ones on in block
 * order. ConsumirBlocosEmSequencia does the work: it reuses a fixed set of BlocoTexto buffers and
 * keeps one block more in flight than there are cores. It stops launching at the first write
 * failure, or at a block flagged out of the code page or out of UTF-8. ConsumirBlocosEmOrdem
 * drives it for a known count and reports progress, and GravarBlocosEmOrdem adds the device writer
 * from EscritaDeBlocos.
 */
#include "processamento/gravacao_paralela.h"

#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/texto_ascii.h"

#include <algorithm>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <vector>
#include <future>
#include <thread>

std::function<bool(const BlocoTexto &)> EscritaDeBlocos(QIODevice &destino)
{
    // A file that replaces another goes to the disk whole before it takes its place; the
    // disk starts on every block as soon as it is written rather than all at the end.
    auto *const substituto = qobject_cast<ArquivoParaGravar *>(&destino);
    return [&destino, substituto](const BlocoTexto &bloco) {
        // A short write counts as a failure. destino is captured by reference and must outlive the
        // returned function.
        if (destino.write(bloco.bytes.data(), qint64(bloco.bytes.size())) != qint64(bloco.bytes.size()))
            return false;
        // flush moves Qt's buffered bytes to the file first. Offsets 0,0 cover the whole file, and
        // SYNC_FILE_RANGE_WRITE only starts the writeback, without waiting for it.
        if (substituto && substituto->flush() && substituto->handle() >= 0)
            ::sync_file_range(substituto->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        return true;
    };
}

DesfechoGravacao GravarBlocosEmOrdem(int blocos, const std::function<void(int, BlocoTexto &)> &gerar,
                                     QIODevice &destino, const std::function<void(int)> &progresso)
{
    return ConsumirBlocosEmOrdem(blocos, gerar, EscritaDeBlocos(destino), progresso);
}

DesfechoGravacao ConsumirBlocosEmOrdem(int blocos, const std::function<void(int, BlocoTexto &)> &gerar,
                                       const std::function<bool(const BlocoTexto &)> &consumir,
                                       const std::function<void(int)> &progresso)
{
    int escritos = 0;
    // Blocks 0 to blocos - 1. With blocos 0, preparar refuses at once and the result is Gravada,
    // with no progress call.
    return ConsumirBlocosEmSequencia([blocos](int bloco, BlocoTexto &) { return bloco < blocos; }, gerar,
                                     [&](const BlocoTexto &bloco) {
                                         if (!consumir(bloco))
                                             return false;
                                         if (progresso)
                                             progresso(1000 * ++escritos / blocos);
                                         return true;
                                     });
}

DesfechoGravacao ConsumirBlocosEmSequencia(const std::function<bool(int, BlocoTexto &)> &preparar,
                                           const std::function<void(int, BlocoTexto &)> &gerar,
                                           const std::function<bool(const BlocoTexto &)> &consumir)
{
    bool foraDaPagina = false, foraDoUtf8 = false;
    // One block more than cores in flight keeps every core busy while the oldest is written.
    const std::size_t emVoo = std::max(1u, std::thread::hardware_concurrency()) + 1;
    // Fresh memory for every block would cost the kernel clearing its pages each time.
    std::vector<BlocoTexto> textos(emVoo);
    std::vector<std::size_t> livres;
    for (std::size_t i = 0; i < emVoo; ++i)
        livres.push_back(i);
    // (Declared after textos: leaving early waits here for the blocks under way.)
    std::deque<std::pair<std::future<void>, std::size_t>> fila;
    int proximo = 0;
    bool gravou = true, haMais = true;
    while (haMais || !fila.empty()) {
        while (haMais && !livres.empty() && gravou && !foraDaPagina && !foraDoUtf8) {
            const std::size_t t = livres.back();
            BlocoTexto &texto = textos[t];
            texto.bytes.clear();
            texto.fins.clear();
            texto.foraDaPagina = texto.foraDoUtf8 = false;
            texto.registros = texto.quebras = 0;
            if (!(haMais = preparar(proximo, texto)))
                break;
            livres.pop_back();
            // Blocks are numbered 0, 1, 2... in the order they are launched, which is the order
            // fila hands them back.
            fila.emplace_back(std::async(std::launch::async, gerar, proximo++, std::ref(texto)), t);
        }
        if (fila.empty())
            break;
        auto [pronto, t] = std::move(fila.front());
        fila.pop_front();
        // get rethrows what gerar threw. Since the oldest block is taken first, the lowest failing
        // block's exception comes out.
        pronto.get();
        livres.push_back(t);
        const BlocoTexto &bloco = textos[t];
        // After a stop, the blocks already launched are waited for and their slots returned, but
        // none is consumed.
        if (!gravou || foraDaPagina || foraDoUtf8)
            continue; // only waiting for the blocks already started
        if (bloco.foraDoUtf8 || bloco.foraDaPagina) {
            (bloco.foraDoUtf8 ? foraDoUtf8 : foraDaPagina) = true;
            continue;
        }
        gravou = consumir(bloco);
    }
    // A write failure outranks out of UTF-8, which outranks out of the code page.
    if (!gravou)
        return DesfechoGravacao::FalhaDeEscrita;
    if (foraDoUtf8)
        return DesfechoGravacao::ForaDoUtf8;
    return foraDaPagina ? DesfechoGravacao::ForaDaPagina : DesfechoGravacao::Gravada;
}

std::vector<std::size_t> InicioDosBlocosDeLinhas(std::string_view texto, std::size_t desde, std::size_t bytesPorBloco)
{
    // The do loop pushes at least once, so there are at least two entries. Each next start is
    // InicioDaProximaLinha from bytesPorBloco past the previous start, capped at the end.
    std::vector<std::size_t> inicios{desde};
    do
        inicios.push_back(InicioDaProximaLinha(texto, std::min(texto.size(), inicios.back() + bytesPorBloco)));
    while (inicios.back() < texto.size());
    return inicios;
}
