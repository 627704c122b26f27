#pragma once
// One sheet of the writer: its cells read once from a FonteFolha (limits checked, texts
// added to the shared string table), and its substream written by reading them again,
// so that no copy of the cells is kept in between.

#include "xls/escritor_xls.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

namespace xls {

class TabelaSst;

struct FolhaPreparada {
    const FonteFolha *fonte = nullptr;
    qsizetype celulas = 0; // the cells that hold a text
    // Per such cell, whether its text was new to the table: those took the numbers from
    // primeiroNovo on, in order, so writing them needs no search (a bit a cell).
    std::vector<bool> novos;
    uint32_t primeiroNovo = 0;
    uint16_t xfTexto = 0;
    std::vector<uint16_t> maiorTexto;       // per column: UTF-16 length of its longest text
    int primeiraLinha = 0, fimLinhas = 0;   // used rows [primeira, fim)
    int primeiraColuna = 0, fimColunas = 0; // used columns [primeira, fim)
};

// Throws ErroXls (nothing has been written yet) when the sheet is over the format's
// limits. Cells use the cell format xfTexto; empty texts are left out. aCadaLinha, if
// given, is told each row before it is read.
FolhaPreparada prepararFolha(const FonteFolha &fonte, TabelaSst &sst, uint16_t xfTexto,
                             const std::function<void(int linha)> &aCadaLinha = {});

// Reserves in sst room for every text of the sheets (null ones skipped), so that the
// table never copies itself while it grows.
void reservarTextos(TabelaSst &sst, const std::vector<const FonteFolha *> &folhas);

// Appends the sheet's substream (BOF to EOF) to saida, its texts found in sst, which
// given every one of them when the sheet was prepared.
// descarregar, if given, is handed saida's bytes between two records whenever it holds a
// megabyte or more, and saida is emptied.
void gravarFolha(QByteArray &saida, const FolhaPreparada &folha, const TabelaSst &sst, bool selecionada,
                 const std::function<void(const QByteArray &)> &descarregar = {});
// The size of that substream.
qsizetype tamanhoFolha(const FolhaPreparada &folha);

// Width of a column whose longest text has that many characters, in 1/256 of a character.
uint16_t larguraColuna(int caracteres);

// Records shared with the workbook globals.
void gravarBof(QByteArray &saida, uint16_t tipo); // 0x0005 globals, 0x0010 worksheet
// A cell format (not a style) with the default font and number format ifmt (49 = text "@").
void gravarXfCelula(QByteArray &saida, uint16_t ifmt);

// A BOUNDSHEET record for a visible worksheet; returns where its 4-byte substream offset
// is, to be filled in once the substream's position is known.
qsizetype gravarBoundSheet(QByteArray &saida, const QString &nome);

// Streams shorter than 4096 bytes go to the container's small-block area, where some
// spreadsheet programs do not look for a workbook: pads the stream past that size.
void completarFluxoWorkbook(QByteArray &workbook);

} // namespace xls
