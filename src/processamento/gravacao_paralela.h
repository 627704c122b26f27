#pragma once
// Writing the output of a large reshaped grid using every core: blocks of rows are
// generated and encoded side by side and written in their order.

#include "gerador_saida.h"
#include "texto_saida.h"

#include <QIODevice>
#include <functional>
#include <string>

// Text made on another thread for one block of lines, ready for the file.
struct BlocoTexto {
    std::string bytes;
    bool foraDaPagina = false; // a character did not fit the code page
};

// Calls gerar(0, ...), gerar(1, ...), ... gerar(blocos - 1, ...) on every core, a few blocks
// ahead, each filling an emptied BlocoTexto (whose memory is used again, block after
// block), and writes their bytes to destino in that order. Stops at the first block out
// of the code page (setting foraDaPagina) or at a write error (returning false).
// progresso, on the calling thread, hears how far the writing got.
bool GravarBlocosEmOrdem(int blocos, const std::function<void(int bloco, BlocoTexto &texto)> &gerar,
                         QIODevice &destino, bool &foraDaPagina,
                         const std::function<void(int porMil)> &progresso = {});

// Writes every line of the grid's output to destino as a text file holds it (see
// AcrescentarLinhaArquivo). False on a write error. In the code page, a character that does not
// fit stops the writing and sets foraDaPagina: the caller then writes again as UTF-8.
bool GravarLinhasDaGrade(const ParametrosSaida &parametros, const GridDados &grade, const TabelaMapeamento &config,
                         QIODevice &destino, bool utf8, bool &foraDaPagina);
