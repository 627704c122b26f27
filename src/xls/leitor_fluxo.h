#pragma once
// Inside of the workbook reader: reading from the bytes of the "Workbook" stream, without
// the OLE2 container (the tests use it to try damaged streams quickly).

#include "xls/formato_numero.h"
#include "xls/leitor_fonte.h"
#include "xls/leitor_xls.h"

#include <cstdint>
#include <span>
#include <vector>

namespace xls {

struct FolhaGlobal {
    QString nome;
    uint32_t posicao = 0; // offset of the sheet's BOF in the stream
    uint8_t tipo = 0;     // 0 worksheet, 1 macro sheet, 2 chart, 6 VBA module
};

struct Globais {
    bool datas1904 = false;
    std::vector<uint16_t> formatoDoXf; // XF index -> number format index
    std::vector<std::pair<int, QString>> formatos;
    std::vector<QString> strings;    // shared string table
    std::vector<FolhaGlobal> folhas; // in the workbook's order
};

// Where the bar stands when the globals are read and when the first pass over the sheet
// (its extent) ends, the sheet starting at posicaoFolha of a stream of tamanho bytes.
struct PartesDaLeitura {
    int globais, extensao;
};
PartesDaLeitura partesDaLeitura(std::size_t posicaoFolha, std::size_t tamanho);

// The workbook globals, from the first BOF to its EOF. Throws ErroXls.
Globais lerGlobais(FonteRegistros &fonte);

// One worksheet of the stream. Throws ErroXls.
FolhaLida lerFolha(FonteRegistros &fonte, const Globais &globais, const FolhaGlobal &folha,
                   FormatadorNumeros &formatador);

FolhaLida lerPrimeiraFolhaDaFonte(FonteRegistros &fonte, const QLocale &locale);
FolhaLida lerPrimeiraFolhaDoFluxo(std::span<const uint8_t> fluxo, const QLocale &locale);

// Messages shared by the reader's files.
QString mensagemNaoEhXls();
QString mensagemExcel95();

} // namespace xls
