#pragma once
// Writing the output of a large reshaped grid using every core: blocks of rows are
// generated and encoded side by side and written in their order.

#include "processamento/gerador_saida.h"
#include "processamento/texto_saida.h"

#include <QIODevice>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text made on another thread for one block of lines, ready for the file.
struct BlocoTexto {
    std::string bytes;
    std::vector<std::size_t> fins; // where each line ends in bytes, when the block keeps lines
    bool foraDaPagina = false;     // a character did not fit the code page
    bool foraDoUtf8 = false;       // the input of the block is not UTF-8 after all
    // The block's input, when it is read as the work goes (ConsumirBlocosEmSequencia):
    // its text, whether each of its lines is a record, what the source had given by then,
    // and what the block counted in it.
    std::string entrada;
    bool registrosSaoLinhas = true;
    std::uint64_t lidos = 0;
    std::size_t registros = 0, quebras = 0;
};

// How a writing of lines ended: every line written, stopped by a write error, or stopped
// by a character that does not fit the code page (the caller then writes again as UTF-8).
enum class DesfechoGravacao {
    Gravada,
    FalhaDeEscrita,
    ForaDaPagina,
    ForaDoUtf8, // input taken for UTF-8 was not: the caller decodes it and writes again
};

// Calls gerar(0, ...), gerar(1, ...), ... gerar(blocos - 1, ...) on every core, a few blocks
// ahead, each filling an emptied BlocoTexto (whose memory is used again, block after
// block), and writes their bytes to destino in that order. Stops at the first block out
// of the code page or out of UTF-8, or at a write error.
// progresso, on the calling thread, hears how far the writing got.
DesfechoGravacao GravarBlocosEmOrdem(int blocos, const std::function<void(int bloco, BlocoTexto &texto)> &gerar,
                                     QIODevice &destino, const std::function<void(int porMil)> &progresso = {});
// The same, handing each block in its order to consumir instead of a device; consumir
// returns false to stop (a write error). An exception thrown by gerar is thrown again here, the one of the
// lowest block first, once the blocks under way have ended.
DesfechoGravacao ConsumirBlocosEmOrdem(int blocos, const std::function<void(int bloco, BlocoTexto &texto)> &gerar,
                                       const std::function<bool(const BlocoTexto &texto)> &consumir,
                                       const std::function<void(int porMil)> &progresso = {});

// The same for blocks that are not known in advance: preparar(bloco, texto), on the
// calling thread, readies block number bloco (its entrada) or returns false when there
// are no more; consumir, on the calling thread too, gets each block in order. What
// preparar or consumir throws is thrown here once the blocks under way have ended.
DesfechoGravacao ConsumirBlocosEmSequencia(const std::function<bool(int bloco, BlocoTexto &texto)> &preparar,
                                           const std::function<void(int bloco, BlocoTexto &texto)> &gerar,
                                           const std::function<bool(const BlocoTexto &texto)> &consumir);
// A consumer that writes each block's bytes to destino; false at a write error.
std::function<bool(const BlocoTexto &texto)> EscritaDeBlocos(QIODevice &destino);

// Where the blocks of lines of texto start, from desde on, each of about bytesPorBloco
// bytes and starting a line; the last entry is texto.size(). There is at least one block,
// empty when desde is the end of texto.
std::vector<std::size_t> InicioDosBlocosDeLinhas(std::string_view texto, std::size_t desde,
                                                 std::size_t bytesPorBloco = 4 << 20);
