// Collecting one sheet's cells and writing its substream.

#include "xls/escritor_folha.h"
#include "xls/erro_xls.h"
#include "xls/escritor_bytes.h"
#include "xls/escritor_sst.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace xls {

namespace {

QString nomeColuna(int coluna)
{
    QString nome;
    for (int c = coluna + 1; c > 0; c = (c - 1) / 26)
        nome.prepend(QChar(u'A' + (c - 1) % 26));
    return nome;
}

const QString kNadaGravado = QStringLiteral(" Nada foi gravado.");

// A non-empty cell read ahead of its lookup in the shared strings.
struct CelulaLida {
    TabelaSst::Procura procura; // its text; the rest only when procurar
    int linha = 0, coluna = 0;
    bool procurar = false;
};
class LoteCelulas {
public:
    // Whether the batch is now full.
    bool acrescentar(const CelulaLida &celula)
    {
        celulas_[n_++] = celula;
        return n_ == celulas_.size();
    }
    void esvaziar() { n_ = 0; }
    std::size_t tamanho() const { return n_; }
    CelulaLida *begin() { return celulas_.data(); }
    CelulaLida *end() { return celulas_.data() + n_; }
    const CelulaLida *begin() const { return celulas_.data(); }
    const CelulaLida *end() const { return celulas_.data() + n_; }

private:
    std::array<CelulaLida, 32> celulas_;
    std::size_t n_ = 0;
};

// Hands tratar the sheet's non-empty cells in order, a few dozen at a time. Those that
// procurar(n) says are to be looked up (n counts the non-empty cells from 0) have their
// slots, then the texts they will be compared with, asked of memory for the whole batch
// first: the lookups then find them near instead of waiting for each in turn.
template <typename Procurar, typename Tratar>
void lerEmLotes(const FonteFolha &fonte, const TabelaSst &sst, const std::function<void(int linha)> &aCadaLinha,
                Procurar procurar, Tratar tratar)
{
    const int linhas = std::max(0, fonte.linhas()), colunas = std::max(0, fonte.colunas());
    LoteCelulas lote;
    const auto entregar = [&] {
        for (CelulaLida &celula : lote)
            if (celula.procurar)
                sst.antecipar(celula.procura);
        tratar(lote);
        lote.esvaziar();
    };
    qsizetype n = 0;
    for (int l = 0; l < linhas; ++l) {
        if (aCadaLinha)
            aCadaLinha(l);
        for (int c = 0; c < colunas; ++c) {
            const std::string_view texto = fonte.textoUtf8(l, c);
            if (texto.empty())
                continue;
            CelulaLida celula;
            celula.linha = l;
            celula.coluna = c;
            celula.procurar = procurar(n++);
            celula.procura = celula.procurar ? sst.procurar(texto) : TabelaSst::Procura{texto, 0, 0, {}};
            if (lote.acrescentar(celula))
                entregar();
        }
    }
    entregar();
}

} // namespace

uint16_t larguraColuna(int caracteres)
{
    // A little room beyond the text, never narrower than a default column, at most
    // the 255 characters a column can be wide.
    const int largura = std::clamp(caracteres + 1, 9, 255);
    return uint16_t(largura * 256);
}

void gravarBof(QByteArray &saida, uint16_t tipo)
{
    Bytes b(saida);
    const qsizetype r = b.inicio(id::kBof);
    b.u16(0x0600); // BIFF8
    b.u16(tipo);
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0x00000000);
    b.u32(0x00000006); // lowest version that can read the file
    b.fim(r);
}

void gravarXfCelula(QByteArray &saida, uint16_t ifmt)
{
    Bytes b(saida);
    const qsizetype r = b.inicio(0x00E0);
    b.u16(0); // font
    b.u16(ifmt);
    b.u16(0x0001); // locked, a cell format whose style is XF 0
    b.u8(0x20);    // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(ifmt ? 0x04 : 0x00); // its number format differs from the style's
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0); // default pattern colours
    b.fim(r);
}

qsizetype gravarBoundSheet(QByteArray &saida, const QString &nome)
{
    Bytes b(saida);
    const qsizetype r = b.inicio(id::kBoundSheet);
    const qsizetype posicao = b.tamanho();
    b.u32(0);
    b.u8(0); // visible
    b.u8(0); // worksheet
    const bool alto = std::any_of(nome.begin(), nome.end(), [](QChar c) { return c.unicode() > 0xFF; });
    b.u8(uint8_t(nome.size()));
    b.u8(alto ? 1 : 0);
    for (QChar c : nome) {
        if (alto)
            b.u16(c.unicode());
        else
            b.u8(uint8_t(c.unicode()));
    }
    b.fim(r);
    return posicao;
}

void completarFluxoWorkbook(QByteArray &workbook)
{
    if (workbook.size() < 4096)
        workbook.append(4096 - workbook.size(), '\0');
}

void reservarTextos(TabelaSst &sst, const std::vector<const FonteFolha *> &folhas)
{
    std::size_t textos = 0;
    for (const FonteFolha *fonte : folhas) {
        if (!fonte)
            continue;
        const int linhas = std::min(fonte->linhas(), kMaxLinhas), colunas = std::min(fonte->colunas(), kMaxColunas);
        for (int l = 0; l < linhas; ++l)
            for (int c = 0; c < colunas; ++c)
                if (!fonte->textoUtf8(l, c).empty())
                    ++textos;
    }
    sst.reservar(textos);
}

FolhaPreparada prepararFolha(const FonteFolha &fonte, TabelaSst &sst, uint16_t xfTexto,
                             const std::function<void(int linha)> &aCadaLinha)
{
    const int linhas = std::max(0, fonte.linhas());
    const int colunas = std::max(0, fonte.colunas());
    if (linhas > kMaxLinhas)
        throw ErroXls(QStringLiteral("A planilha tem %1 linhas; o formato Excel 97-2003 (.xls) aceita no máximo %2.")
                          .arg(linhas)
                          .arg(kMaxLinhas)
                      + kNadaGravado);
    if (colunas > kMaxColunas)
        throw ErroXls(QStringLiteral("A planilha tem %1 colunas; o formato Excel 97-2003 (.xls) aceita no máximo %2.")
                          .arg(colunas)
                          .arg(kMaxColunas)
                      + kNadaGravado);

    FolhaPreparada f;
    f.fonte = &fonte;
    sst.iniciarFolha(fonte);
    f.primeiroNovo = sst.unicas();
    f.xfTexto = xfTexto;
    f.maiorTexto.assign(std::size_t(colunas), 0);
    f.primeiraLinha = linhas;
    f.primeiraColuna = colunas;
    lerEmLotes(
        fonte, sst, aCadaLinha, [](qsizetype) { return true; },
        [&](const LoteCelulas &lote) {
            for (const CelulaLida &celula : lote) {
                int unidades = 0;
                const uint32_t antes = sst.unicas();
                sst.indice(celula.procura, celula.linha, celula.coluna, unidades);
                f.novos.push_back(sst.unicas() > antes);
                if (unidades > kMaxCaracteresCelula)
                    throw ErroXls(
                        QStringLiteral("A célula %1%2 tem %3 caracteres; o formato Excel 97-2003 (.xls) aceita no "
                                       "máximo %4 por célula.")
                            .arg(nomeColuna(celula.coluna))
                            .arg(celula.linha + 1)
                            .arg(unidades)
                            .arg(kMaxCaracteresCelula)
                        + kNadaGravado);
                uint16_t &maior = f.maiorTexto[std::size_t(celula.coluna)];
                maior = std::max<uint16_t>(maior, uint16_t(unidades));
                f.primeiraColuna = std::min(f.primeiraColuna, celula.coluna);
                f.fimColunas = std::max(f.fimColunas, celula.coluna + 1);
                f.primeiraLinha = std::min(f.primeiraLinha, celula.linha);
                f.fimLinhas = std::max(f.fimLinhas, celula.linha + 1);
                ++f.celulas;
            }
        });
    if (f.fimLinhas == 0)
        f.primeiraLinha = f.primeiraColuna = 0;
    return f;
}

namespace {

// The records of a sheet's substream before its cells, and after them.
void gravarInicioFolha(QByteArray &saida, const FolhaPreparada &f)
{
    Bytes b(saida);
    gravarBof(saida, 0x0010);

    qsizetype r = b.inicio(0x0225); // DEFAULTROWHEIGHT: 12.75 points
    b.u16(0);
    b.u16(255);
    b.fim(r);
    r = b.inicio(0x0081); // WSBOOL: the usual sheet options (page breaks and outline symbols shown)
    b.u16(0x04C1);
    b.fim(r);

    r = b.inicio(0x0055); // DEFCOLWIDTH
    b.u16(8);
    b.fim(r);
    for (std::size_t c = 0; c < f.maiorTexto.size(); ++c) {
        if (f.maiorTexto[c] == 0)
            continue;
        r = b.inicio(0x007D); // COLINFO
        b.u16(uint16_t(c));
        b.u16(uint16_t(c));
        b.u16(larguraColuna(f.maiorTexto[c]));
        b.u16(15);
        b.u16(0x0002); // width set by the user (not the default)
        b.u16(0);
        b.fim(r);
    }

    r = b.inicio(0x0200); // DIMENSIONS
    b.u32(uint32_t(f.primeiraLinha));
    b.u32(uint32_t(f.fimLinhas));
    b.u16(uint16_t(f.primeiraColuna));
    b.u16(uint16_t(f.fimColunas));
    b.u16(0);
    b.fim(r);
}

void gravarFimFolha(QByteArray &saida, bool selecionada)
{
    Bytes b(saida);
    qsizetype r = b.inicio(0x023E);       // WINDOW2
    b.u16(selecionada ? 0x06B6 : 0x00B6); // grid, headers, zeros, outline; selected and shown when first
    b.u16(0);
    b.u16(0);
    b.u16(64);
    b.u16(0);
    b.u16(0);
    b.u16(0);
    b.u32(0);
    b.fim(r);

    r = b.inicio(id::kEof);
    b.fim(r);
}

// The LABELSST record of every cell, row by row.
void gravarCelulas(QByteArray &saida, const FolhaPreparada &f, const TabelaSst &sst,
                   const std::function<void(const QByteArray &)> &descarregar)
{
    char registro[14] = {char(id::kLabelSst & 0xFF), char(id::kLabelSst >> 8), 10, 0};
    registro[8] = char(f.xfTexto & 0xFF);
    registro[9] = char(f.xfTexto >> 8);
    if (!f.fonte)
        return;
    uint32_t novo = f.primeiroNovo;
    // Only the texts seen before are looked up: a new one has the next number.
    const auto jaVisto = [&f](qsizetype n) { return !f.novos[std::size_t(n)]; };
    lerEmLotes(*f.fonte, sst, {}, jaVisto, [&](const LoteCelulas &lote) {
        // The batch's records go in at once.
        const qsizetype antes = saida.size();
        saida.resize(antes + qsizetype(sizeof registro * lote.tamanho()));
        char *destino = saida.data() + antes;
        for (const CelulaLida &lida : lote) {
            registro[4] = char(lida.linha & 0xFF);
            registro[5] = char((lida.linha >> 8) & 0xFF);
            registro[6] = char(lida.coluna & 0xFF);
            registro[7] = char(lida.coluna >> 8);
            const uint32_t indice = lida.procurar ? sst.buscar(lida.procura) : novo++;
            registro[10] = char(indice & 0xFF);
            registro[11] = char((indice >> 8) & 0xFF);
            registro[12] = char((indice >> 16) & 0xFF);
            registro[13] = char(indice >> 24);
            std::memcpy(destino, registro, sizeof registro);
            destino += sizeof registro;
        }
        if (descarregar && saida.size() >= (1 << 20)) {
            descarregar(saida);
            saida.resize(0);
        }
    });
}

qsizetype bytesDasCelulas(const FolhaPreparada &f) { return 14 * f.celulas; }

} // namespace

void gravarFolha(QByteArray &saida, const FolhaPreparada &f, const TabelaSst &sst, bool selecionada,
                 const std::function<void(const QByteArray &)> &descarregar)
{
    if (!descarregar)
        saida.reserve(saida.size() + tamanhoFolha(f));
    gravarInicioFolha(saida, f);
    gravarCelulas(saida, f, sst, descarregar);
    gravarFimFolha(saida, selecionada);
}

qsizetype tamanhoFolha(const FolhaPreparada &f)
{
    QByteArray semCelulas;
    gravarInicioFolha(semCelulas, f);
    gravarFimFolha(semCelulas, false);
    return semCelulas.size() + bytesDasCelulas(f);
}

} // namespace xls
