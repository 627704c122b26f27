// Reading one worksheet: its cells as display texts, merges, row heights, column widths
// and zoom.

#include "xls/erro_xls.h"
#include "xls/leitor_fluxo.h"
#include "xls/leitor_strings.h"

#include <cmath>
#include <cstring>

namespace xls {

namespace {

constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kLabelSst = 0x00FD, kLabel = 0x0204, kRString = 0x00D6,
                   kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kFormula = 0x0006, kString = 0x0207,
                   kBoolErr = 0x0205, kMerged = 0x00E5, kRow = 0x0208, kColInfo = 0x007D, kDefColWidth = 0x0055,
                   kStandardWidth = 0x0099, kWindow2 = 0x023E, kScl = 0x00A0, kShrFmla = 0x04BC, kArray = 0x0221,
                   kTable = 0x0236;

constexpr uint16_t kSubfluxoPlanilha = 0x0010; // the kind of substream in a BOF

constexpr int kMaxLinhas = 65536, kMaxColunas = 256;

double numeroRk(uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        v = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

double numeroDouble(std::span<const uint8_t> d, std::size_t i)
{
    const uint64_t bits = uint64_t(lerU32(d, i)) | (uint64_t(lerU32(d, i + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString textoErro(uint8_t codigo)
{
    switch (codigo) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// Column widths as the spreadsheet shows them: characters of the default font's digit
// (7 pixels) after the 5 pixels of cell padding, to two decimals.
double larguraMostrada(double pixels) { return std::max(0.0, std::round((pixels - 5) / 7 * 100) / 100); }

// Calls f(registro) for each record of the sheet substream at posicao, up to its EOF,
// skipping embedded substreams (charts). Records after a cell that continue it stay in
// the reader for f to take.
template <typename F>
void percorrer(FonteRegistros &leitor, uint32_t posicao, F &&f)
{
    if (posicao >= leitor.tamanho())
        erroCorrompido(QStringLiteral("a posição da planilha está fora do arquivo"));
    leitor.irPara(posicao);
    RegistroBiff r;
    // A worksheet's BOF says so: the globals' own BOF (a position of 0) or a chart's would
    // read another substream as an empty sheet.
    if (!leitor.proximo(r) || r.id != kBof || r.dados.size() < 4 || lerU16(r.dados, 2) != kSubfluxoPlanilha)
        erroCorrompido(QStringLiteral("a planilha não começa onde a pasta indica"));
    int profundidade = 0;
    while (leitor.proximo(r)) {
        if (r.id == kBof) {
            ++profundidade;
        } else if (r.id == kEof) {
            if (profundidade == 0)
                return;
            --profundidade;
        } else if (profundidade == 0) {
            f(r, leitor);
        }
    }
    erroCorrompido(QStringLiteral("a planilha termina antes do fim"));
}

struct Celula {
    int linha, coluna;
};

// Row and column of a cell record holding a value; false for other records.
bool posicaoValor(const RegistroBiff &r, Celula &c, int &ultimaColuna)
{
    switch (r.id) {
    case kLabelSst:
    case kLabel:
    case kRString:
    case kNumber:
    case kRk:
    case kFormula:
    case kBoolErr:
        if (r.dados.size() < 6)
            erroCorrompido(QStringLiteral("uma célula está incompleta"));
        c = {lerU16(r.dados, 0), lerU16(r.dados, 2)};
        ultimaColuna = c.coluna;
        return true;
    case kMulRk: {
        if (r.dados.size() < 12 || (r.dados.size() - 6) % 6 != 0)
            erroCorrompido(QStringLiteral("uma sequência de números está incompleta"));
        c = {lerU16(r.dados, 0), lerU16(r.dados, 2)};
        ultimaColuna = c.coluna + int((r.dados.size() - 6) / 6) - 1;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

FolhaLida lerFolha(FonteRegistros &fluxo, const Globais &g, const FolhaGlobal &folha, FormatadorNumeros &formatador)
{
    FolhaLida saida;
    saida.nome = folha.nome;

    const PartesDaLeitura partes = partesDaLeitura(folha.posicao, fluxo.tamanho());
    if (fluxo.avanco())
        fluxo.avanco()->etapa(folha.posicao, fluxo.tamanho(), partes.globais, partes.extensao);

    // First pass: extent of the values, merges, sizes and zoom.
    int linhas = 0, colunas = 0;
    int zoomNormal = 100, zoomQuebras = 60;
    bool previaQuebras = false, temScl = false;
    int zoomScl = 100;
    percorrer(fluxo, folha.posicao, [&](const RegistroBiff &r, FonteRegistros &) {
        const auto d = r.dados;
        Celula c;
        int ultima = 0;
        if (posicaoValor(r, c, ultima)) {
            if (c.coluna < kMaxColunas) {
                linhas = std::max(linhas, c.linha + 1);
                colunas = std::max(colunas, std::min(ultima, kMaxColunas - 1) + 1);
            }
            return;
        }
        switch (r.id) {
        case kMerged: {
            const std::size_t n = std::min<std::size_t>(lerU16(d, 0), d.size() >= 2 ? (d.size() - 2) / 8 : 0);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t p = 2 + i * 8;
                Mesclagem m{lerU16(d, p), lerU16(d, p + 2), lerU16(d, p + 4), lerU16(d, p + 6)};
                if (m.primeiraLinha > m.ultimaLinha || m.primeiraColuna > m.ultimaColuna
                    || m.ultimaColuna >= kMaxColunas)
                    continue; // a damaged range: nothing to merge
                saida.mesclagens.push_back(m);
            }
            break;
        }
        case kRow:
            if (d.size() >= 16) {
                const uint32_t opcoes = lerU32(d, 12);
                if (opcoes & 0x20) // hidden
                    saida.alturasLinhas[lerU16(d, 0)] = 0;
                else if (opcoes & 0x40) // height of its own
                    saida.alturasLinhas[lerU16(d, 0)] = (lerU16(d, 6) & 0x7FFF) / 20.0;
            }
            break;
        case kColInfo: {
            // Its length is fixed: any other means the record lengths around it are damaged,
            // and what follows it would be read out of step.
            if (d.size() != 12)
                erroCorrompido(QStringLiteral("as informações de uma coluna estão danificadas"));
            const int primeira = lerU16(d, 0), ultimaCol = std::min<int>(lerU16(d, 2), kMaxColunas - 1);
            const bool oculta = lerU16(d, 8) & 0x01;
            const double largura = oculta ? 0 : larguraMostrada(std::round(lerU16(d, 4) * 7 / 256.0));
            for (int col = primeira; col <= ultimaCol; ++col)
                saida.largurasColunas[col] = largura;
            break;
        }
        case kDefColWidth:
            if (d.size() >= 2) {
                // Character count of the digit plus padding, the whole rounded up to 8 pixels.
                const int pixels = (lerU16(d, 0) * 7 + 5 + 7) / 8 * 8;
                saida.larguraPadraoColunas = larguraMostrada(pixels);
            }
            break;
        case kStandardWidth:
            if (d.size() >= 2)
                saida.larguraPadraoColunas = larguraMostrada(std::round(lerU16(d, 0) * 7 / 256.0));
            break;
        case kWindow2:
            if (d.size() >= 14) {
                previaQuebras = lerU16(d, 0) & 0x0800;
                if (lerU16(d, 10))
                    zoomQuebras = lerU16(d, 10);
                if (lerU16(d, 12))
                    zoomNormal = lerU16(d, 12);
            }
            break;
        case kScl:
            if (d.size() >= 4 && lerU16(d, 2) != 0) {
                zoomScl = int(std::lround(lerU16(d, 0) * 100.0 / lerU16(d, 2)));
                temScl = true;
            }
            break;
        default:
            break;
        }
    });
    int zoom = temScl ? zoomScl : (previaQuebras ? zoomQuebras : zoomNormal);
    saida.zoomPorCento = std::clamp(zoom, 10, 400);

    for (const Mesclagem &m : saida.mesclagens) {
        linhas = std::max(linhas, m.ultimaLinha + 1);
        colunas = std::max(colunas, m.ultimaColuna + 1);
    }
    linhas = std::min(linhas, kMaxLinhas);
    colunas = std::min(colunas, kMaxColunas);
    // Sizes of rows and columns outside the used range change nothing of what is shown
    // (LibreOffice gives every column of the sheet a width of its own).
    std::erase_if(saida.alturasLinhas, [&](const auto &a) { return a.first >= linhas; });
    std::erase_if(saida.largurasColunas, [&](const auto &l) { return l.first >= colunas; });
    if (linhas == 0 || colunas == 0) {
        saida.linhas = saida.colunas = 0;
        return saida;
    }
    // The grid is dense: a few cells far apart would make it huge. Allow what the
    // stream's size could plausibly describe.
    const std::size_t celulas = std::size_t(linhas) * std::size_t(colunas);
    if (celulas > std::max<std::size_t>(std::size_t(1) << 21, fluxo.tamanho()))
        throw ErroXls(QStringLiteral("A planilha é grande demais para ser lida: %1 linhas por %2 colunas.")
                          .arg(linhas)
                          .arg(colunas));
    saida.linhas = linhas;
    saida.colunas = colunas;
    saida.textos.resize(celulas);

    // Second pass: the texts.
    if (fluxo.avanco())
        fluxo.avanco()->etapa(folha.posicao, fluxo.tamanho(), partes.extensao, 1000);
    std::vector<const FormatoNumero *> formatoDoXf(g.formatoDoXf.size() + 1, nullptr);
    auto formato = [&](uint16_t xf) -> const FormatoNumero & {
        const std::size_t i = xf < g.formatoDoXf.size() ? xf : g.formatoDoXf.size();
        if (!formatoDoXf[i])
            formatoDoXf[i] = &formatador.formato(xf < g.formatoDoXf.size() ? g.formatoDoXf[xf] : 0);
        return *formatoDoXf[i];
    };
    const ContextoFormato &ctx = formatador.contexto();
    auto celula = [&](int linha, int coluna) -> QString * {
        if (linha >= linhas || coluna >= colunas)
            return nullptr;
        return &saida.textos[std::size_t(linha) * std::size_t(colunas) + std::size_t(coluna)];
    };
    // Formats can make texts far longer than the records behind them ("@" repeated, long
    // literals): the texts of one sheet stay within a budget tied to the stream's size.
    const std::size_t limiteCaracteres = std::max<std::size_t>(std::size_t(64) << 20, 32 * fluxo.tamanho());
    std::size_t caracteres = 0;
    auto atribuir = [&](QString &destino, QString texto) {
        caracteres += std::size_t(texto.size());
        if (caracteres > limiteCaracteres)
            throw ErroXls(
                QStringLiteral(
                    "A planilha é grande demais para ser lida: seus textos passam de %1 milhões de caracteres.")
                    .arg(limiteCaracteres / 1000000));
        destino = std::move(texto);
    };
    auto booleano = [&](bool v, uint16_t xf) {
        const FormatoNumero &f = formato(xf);
        return f.geral() ? (v ? ctx.verdadeiro : ctx.falso) : f.numero(v ? 1 : 0, ctx);
    };

    percorrer(fluxo, folha.posicao, [&](const RegistroBiff &r, FonteRegistros &leitor) {
        const auto d = r.dados;
        Celula c;
        int ultima = 0;
        if (!posicaoValor(r, c, ultima))
            return;
        const uint16_t xf = lerU16(d, 4);
        switch (r.id) {
        case kLabelSst:
            if (QString *t = celula(c.linha, c.coluna)) {
                if (d.size() < 10)
                    erroCorrompido(QStringLiteral("uma célula de texto está incompleta"));
                const uint32_t i = lerU32(d, 6);
                if (i < g.strings.size())
                    atribuir(*t, formato(xf).texto(g.strings[i]));
            }
            break;
        case kLabel:
        case kRString:
            if (QString *t = celula(c.linha, c.coluna)) {
                QString s;
                if (!lerStringSimples(d, 6, true, s))
                    erroCorrompido(QStringLiteral("uma célula de texto está incompleta"));
                atribuir(*t, formato(xf).texto(s));
            }
            break;
        case kNumber:
            if (QString *t = celula(c.linha, c.coluna)) {
                if (d.size() < 14)
                    erroCorrompido(QStringLiteral("uma célula de número está incompleta"));
                atribuir(*t, formato(xf).numero(numeroDouble(d, 6), ctx));
            }
            break;
        case kRk:
            if (QString *t = celula(c.linha, c.coluna)) {
                if (d.size() < 10)
                    erroCorrompido(QStringLiteral("uma célula de número está incompleta"));
                atribuir(*t, formato(xf).numero(numeroRk(lerU32(d, 6)), ctx));
            }
            break;
        case kMulRk:
            for (int col = c.coluna; col <= ultima; ++col) {
                const std::size_t p = 4 + std::size_t(col - c.coluna) * 6;
                if (QString *t = celula(c.linha, col))
                    atribuir(*t, formato(lerU16(d, p)).numero(numeroRk(lerU32(d, p + 2)), ctx));
            }
            break;
        case kBoolErr:
            if (QString *t = celula(c.linha, c.coluna)) {
                if (d.size() < 8)
                    erroCorrompido(QStringLiteral("uma célula lógica está incompleta"));
                atribuir(*t, d[7] ? textoErro(d[6]) : booleano(d[6] != 0, xf));
            }
            break;
        case kFormula: {
            if (d.size() < 20)
                erroCorrompido(QStringLiteral("uma fórmula está incompleta"));
            QString *t = celula(c.linha, c.coluna);
            if (lerU16(d, 12) != 0xFFFF) {
                if (t)
                    atribuir(*t, formato(xf).numero(numeroDouble(d, 6), ctx));
                break;
            }
            switch (d[6]) {
            case 0: { // text: in the STRING record that follows (after shared-formula records)
                while (leitor.idSeguinte() == kShrFmla || leitor.idSeguinte() == kArray
                       || leitor.idSeguinte() == kTable) {
                    RegistroBiff pular;
                    leitor.proximo(pular);
                }
                if (leitor.idSeguinte() != kString)
                    break; // no result stored: show nothing
                RegistroBiff s;
                leitor.proximo(s);
                FluxoContinuado texto;
                texto.adicionarRegistroEContinuacoes(s, leitor);
                const QString valor = texto.stringUnicode();
                if (t)
                    atribuir(*t, formato(xf).texto(valor));
                break;
            }
            case 1:
                if (t)
                    atribuir(*t, booleano(d[8] != 0, xf));
                break;
            case 2:
                if (t)
                    atribuir(*t, textoErro(d[8]));
                break;
            default:
                break; // empty text
            }
            break;
        }
        default:
            break;
        }
    });
    return saida;
}

} // namespace xls
