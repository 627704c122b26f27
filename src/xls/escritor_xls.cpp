// A new workbook: the globals (fonts, formats, sheet list, shared strings) and one
// substream per sheet, all cells as text.

#include "xls/escritor_xls.h"
#include "xls/conteiner_ole.h"
#include "xls/erro_xls.h"
#include "xls/escritor_bytes.h"
#include "xls/escritor_folha.h"
#include "xls/escritor_sst.h"
#include "xls/progresso_pasta.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace xls {

namespace {

// Cell format of the texts in a new workbook: the one after the 15 style formats and
// the default cell format.
constexpr uint16_t kXfTextoPastaNova = 16;

// A record whose body is a few 16-bit values.
void gravarSimples(QByteArray &saida, uint16_t idRegistro, std::initializer_list<uint16_t> valores)
{
    Bytes b(saida);
    const qsizetype r = b.inicio(idRegistro);
    for (uint16_t v : valores)
        b.u16(v);
    b.fim(r);
}

void gravarFonte(QByteArray &saida)
{
    Bytes b(saida);
    const qsizetype r = b.inicio(0x0031);
    b.u16(200); // 10 points
    b.u16(0);
    b.u16(0x7FFF); // automatic colour
    b.u16(400);    // normal weight
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    const char nome[] = "Arial";
    b.u8(5);
    b.u8(0);
    b.bytes(nome, 5);
    b.fim(r);
}

void gravarXfEstilo(QByteArray &saida, uint16_t fonte, uint8_t atributos)
{
    Bytes b(saida);
    const qsizetype r = b.inicio(0x00E0);
    b.u16(fonte);
    b.u16(0);
    b.u16(0xFFF5); // locked, a style format
    b.u8(0x20);
    b.u8(0);
    b.u8(0);
    b.u8(atributos);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    b.fim(r);
}

// The globals, each sheet's BOUNDSHEET pointing at posicoesFolhas; descarregar as for
// TabelaSst::gravar.
void gravarGlobais(QByteArray &wb, const std::vector<QString> &nomes, const std::vector<uint32_t> &posicoesFolhas,
                   const TabelaSst &sst, const std::function<void(const QByteArray &)> &descarregar)
{
    Bytes b(wb);
    gravarBof(wb, 0x0005);
    // The records Excel itself writes before the sheet list, with their neutral values.
    gravarSimples(wb, 0x00E1, {1200}); // INTERFACEHDR
    gravarSimples(wb, 0x00C1, {0});    // MMS
    gravarSimples(wb, 0x00E2, {});     // INTERFACEEND
    qsizetype r = b.inicio(0x005C);    // WRITEACCESS: the author, padded to 112 bytes
    const char autor[] = "Vexo Plandora";
    b.u16(uint16_t(sizeof autor - 1));
    b.u8(0);
    b.bytes(autor, sizeof autor - 1);
    while (b.tamanho() - r - 4 < 112)
        b.u8(' ');
    b.fim(r);
    gravarSimples(wb, 0x0042, {1200}); // CODEPAGE: UTF-16
    gravarSimples(wb, 0x0161, {0});    // DSF

    r = b.inicio(0x013D); // TABID: sheet ids 1, 2, ...
    for (std::size_t i = 0; i < nomes.size() && i < (kMaxCorpoRegistro / 2); ++i)
        b.u16(uint16_t(i + 1));
    b.fim(r);

    gravarSimples(wb, 0x0019, {0}); // WINDOWPROTECT
    gravarSimples(wb, 0x0012, {0}); // PROTECT
    gravarSimples(wb, 0x0013, {0}); // PASSWORD

    r = b.inicio(0x003D); // WINDOW1
    b.u16(0);
    b.u16(0);
    b.u16(0x4000);
    b.u16(0x2000);
    b.u16(0x0038); // scroll bars and sheet tabs shown
    b.u16(0);      // active sheet
    b.u16(0);      // first visible tab
    b.u16(1);      // selected tabs
    b.u16(600);    // tab bar width
    b.fim(r);

    gravarSimples(wb, 0x0040, {0}); // BACKUP
    gravarSimples(wb, 0x008D, {0}); // HIDEOBJ: objects shown
    gravarSimples(wb, 0x0022, {0}); // DATEMODE: 1900
    gravarSimples(wb, 0x000E, {1}); // PRECISION: as stored
    gravarSimples(wb, 0x01B7, {0}); // REFRESHALL
    gravarSimples(wb, 0x00DA, {0}); // BOOKBOOL

    for (int i = 0; i < 4; ++i)
        gravarFonte(wb);

    gravarXfEstilo(wb, 0, 0x00);
    const uint16_t fontesEstilos[14] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint16_t f : fontesEstilos)
        gravarXfEstilo(wb, f, 0xF4);
    gravarXfCelula(wb, 0);  // 15: default cell format
    gravarXfCelula(wb, 49); // 16: text "@"

    r = b.inicio(0x0293); // STYLE: the built-in "Normal" style on XF 0
    b.u16(0x8000);
    b.u8(0);
    b.u8(0xFF);
    b.fim(r);

    gravarSimples(wb, 0x0160, {0}); // USESELFS

    for (std::size_t i = 0; i < nomes.size(); ++i)
        Bytes::escreverU32(wb, gravarBoundSheet(wb, nomes[i]), posicoesFolhas[i]);

    gravarSimples(wb, 0x008C, {55, 55}); // COUNTRY: Brazil

    sst.gravar(wb, descarregar);

    r = b.inicio(id::kEof);
    b.fim(r);
}

} // namespace

void gravarPastaNova(const QString &arquivo, const std::vector<const FonteFolha *> &folhas,
                     const ProgressoPasta &progresso)
{
    if (folhas.empty())
        throw ErroXls(QStringLiteral("Uma pasta de trabalho precisa de pelo menos uma planilha. Nada foi gravado."));
    TabelaSst sst;
    std::vector<FolhaPreparada> preparadas;
    preparadas.reserve(folhas.size());
    std::vector<QString> nomes;
    // Reading the cells takes most of the time, then the file is written.
    reservarTextos(sst, folhas);
    AvancoFolhas avanco(progresso, folhas, 0, kPorMilCelulas);
    for (const FonteFolha *fonte : folhas) {
        if (!fonte)
            throw ErroXls(QStringLiteral("Planilha ausente na lista a gravar. Nada foi gravado."));
        const int indice = int(preparadas.size());
        preparadas.push_back(
            prepararFolha(*fonte, sst, kXfTextoPastaNova, [&avanco, indice](int l) { avanco.linha(indice, l); }));
        nomes.push_back(QStringLiteral("Planilha%1").arg(nomes.size() + 1));
    }
    avanco.concluido();

    // The workbook is made as the container takes it, a megabyte at a time, each sheet's
    // records from its cells read again: it never sits whole in memory.
    // Where each sheet will start comes first, from a run of the globals that only counts.
    qsizetype tamanho = 0;
    const auto contar = [&tamanho](const QByteArray &pedaco) { tamanho += pedaco.size(); };
    {
        QByteArray globais;
        gravarGlobais(globais, nomes, std::vector<uint32_t>(nomes.size()), sst, contar);
        contar(globais);
    }
    std::vector<uint32_t> posicoes;
    for (const FolhaPreparada &folha : preparadas) {
        posicoes.push_back(uint32_t(tamanho));
        tamanho += tamanhoFolha(folha);
    }
    // The sheets are found by 32-bit offsets.
    if (tamanho > qsizetype(UINT32_MAX))
        throw ErroXls(QStringLiteral(
            "A pasta de trabalho ficaria grande demais para o formato Excel 97-2003. Nada foi gravado."));
    FluxoOle workbook{QStringLiteral("Workbook"), QByteArray()};
    workbook.tamanhoProduzido = std::max<qsizetype>(tamanho, 4096);
    workbook.produzir = [&](const std::function<void(const QByteArray &)> &escrever) {
        QByteArray pedaco;
        gravarGlobais(pedaco, nomes, posicoes, sst, escrever);
        escrever(pedaco);
        for (std::size_t i = 0; i < preparadas.size(); ++i) {
            pedaco.resize(0);
            gravarFolha(pedaco, preparadas[i], sst, i == 0, escrever);
            escrever(pedaco);
        }
        if (tamanho < 4096) // see completarFluxoWorkbook
            escrever(QByteArray(4096 - tamanho, '\0'));
    };
    // The root's class id marks the container as an Excel 97-2003 workbook.
    static const char kClasseExcel[16] = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, char(0xC0), 0, 0, 0, 0, 0, 0, 0x46};
    gravarConteinerOle(arquivo,
                       ConteinerOle{{std::move(workbook)}, {PastaOle{QString(), QByteArray(kClasseExcel, 16)}}},
                       gravacaoDoConteiner(progresso, int(folhas.size())));
}

} // namespace xls
