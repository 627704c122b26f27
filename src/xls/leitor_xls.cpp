// Opening a workbook: the container, the "Workbook" stream and its globals.

#include "xls/erro_xls.h"
#include "xls/leitor_fluxo.h"
#include "xls/leitor_strings.h"

#include <algorithm>

namespace xls {

namespace {

// Record ids read from the globals substream.
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kFilepass = 0x002F, kDatemode = 0x0022, kFormat = 0x041E, kXf = 0x00E0,
                   kSst = 0x00FC, kBoundsheet = 0x0085;
// Version field of a BIFF8 BOF; BIFF5 stores a lower value there.
constexpr uint16_t kVersaoBiff8 = 0x0600;

} // namespace

QString mensagemNaoEhXls() { return QStringLiteral("O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls)."); }

QString mensagemExcel95()
{
    return QStringLiteral("Formato do Excel 5.0/95 não suportado; salve a pasta como Excel 97-2003.");
}

// Returns the thousandth where the globals end and the one where the first pass over the sheet
// ends, estimating the sheet as the bytes from posicaoFolha on. With posicaoFolha 1000 and tamanho
// 3000: globais 500, folha 2000, total 3100, giving 161 and 354.
PartesDaLeitura partesDaLeitura(std::size_t posicaoFolha, std::size_t tamanho)
{
    // Measured per byte against the sheet's texts: the globals (mostly their strings) take
    // half as long, the first pass over the sheet less than a third.
    const double globais = 0.5 * double(std::min(posicaoFolha, tamanho)),
                 folha = double(tamanho) - double(std::min(posicaoFolha, tamanho));
    // The floor of 1.0 keeps an empty stream from dividing by zero.
    const double total = std::max(1.0, globais + 1.3 * folha);
    return {int(1000 * globais / total), int(1000 * (globais + 0.3 * folha) / total)};
}

Globais lerGlobais(FonteRegistros &leitor)
{
    AvancoLeitura *avanco = leitor.avanco();
    // The sheet's position is not known yet, so the globals are assumed to fill half the stream.
    if (avanco) // until the first sheet tells where the globals end
        avanco->etapa(0, leitor.tamanho(), 0, partesDaLeitura(leitor.tamanho() / 2, leitor.tamanho()).globais);
    leitor.irPara(0);
    RegistroBiff r;
    // An empty stream means the file is not a workbook at all; a stream with a first record that
    // does not fit is reported as truncated.
    if (!leitor.proximo(r)) {
        if (leitor.tamanho() == 0)
            throw ErroXls(mensagemNaoEhXls());
        erroCorrompido(QStringLiteral("o início da pasta de trabalho está incompleto"));
    }
    // BOF of BIFF2 to BIFF4 have other ids; BIFF5 and BIFF8 share 0x0809 and differ in the version.
    if (r.id == 0x0009 || r.id == 0x0209 || r.id == 0x0409)
        throw ErroXls(mensagemExcel95());
    if (r.id != kBof || r.dados.size() < 4)
        throw ErroXls(mensagemNaoEhXls());
    if (lerU16(r.dados, 0) != kVersaoBiff8)
        throw ErroXls(lerU16(r.dados, 0) < kVersaoBiff8 ? mensagemExcel95() : mensagemNaoEhXls());
    // Only a BOF whose type field is 0x0005 (workbook globals) is accepted.
    if (lerU16(r.dados, 2) != 0x0005)
        throw ErroXls(mensagemNaoEhXls());

    Globais g;
    bool terminou = false, planilhaVista = false;
    while (!terminou && leitor.proximo(r)) {
        const auto d = r.dados;
        switch (r.id) {
        case kEof:
            terminou = true;
            break;
        case kFilepass:
            throw ErroXls(QStringLiteral("A pasta de trabalho está protegida por senha e não pode ser lida."));
        case kDatemode:
            // lerU16 returns 0 on short data, so a short DATEMODE means the 1900 date system.
            g.datas1904 = lerU16(d, 0) == 1;
            break;
        case kFormat: {
            QString codigo;
            // FORMAT holds a 2-byte format index and then its code as a string with a 16-bit
            // count.
            if (d.size() < 2 || !lerStringSimples(d, 2, true, codigo))
                erroCorrompido(QStringLiteral("um formato de número está incompleto"));
            g.formatos.emplace_back(lerU16(d, 0), codigo);
            break;
        }
        case kXf:
            if (d.size() < 4)
                erroCorrompido(QStringLiteral("um estilo de célula está incompleto"));
            // One entry per XF in file order, so a cell's XF index looks up its number format at
            // offset 2.
            g.formatoDoXf.push_back(lerU16(d, 2));
            break;
        case kSst: {
            FluxoContinuado sst;
            // This consumes the CONTINUE records after the SST from leitor, so the loop resumes
            // past them.
            sst.adicionarRegistroEContinuacoes(r, leitor);
            g.strings = lerTabelaStrings(sst);
            break;
        }
        case kBoundsheet: {
            FolhaGlobal f;
            // BOUNDSHEET holds the u32 stream position at 0, the sheet type at byte 5 (0 is a
            // worksheet) and the name at 6 with an 8-bit count.
            if (d.size() < 8 || !lerStringSimples(d, 6, false, f.nome))
                erroCorrompido(QStringLiteral("a lista de planilhas está incompleta"));
            f.posicao = lerU32(d, 0);
            f.tipo = d[5];
            // Only the first worksheet's position replaces the halfway guess for where the globals
            // end.
            if (avanco && f.tipo == 0 && !planilhaVista)
                avanco->etapa(0, f.posicao, 0, partesDaLeitura(f.posicao, leitor.tamanho()).globais);
            planilhaVista = planilhaVista || f.tipo == 0;
            g.folhas.push_back(f);
            break;
        }
        default:
            break;
        }
    }
    // The records ran out before the globals' EOF.
    if (!terminou)
        erroCorrompido(QStringLiteral("a pasta de trabalho termina antes do fim dos dados gerais"));
    return g;
}

FolhaLida lerPrimeiraFolhaDoFluxo(std::span<const uint8_t> fluxo, const QLocale &locale)
{
    FonteMemoria fonte(fluxo);
    return lerPrimeiraFolhaDaFonte(fonte, locale);
}

FolhaLida lerPrimeiraFolhaDaFonte(FonteRegistros &fluxo, const QLocale &locale)
{
    const Globais g = lerGlobais(fluxo);
    const FolhaGlobal *primeira = nullptr;
    // Chooses the first worksheet in BOUNDSHEET order, whatever its visibility.
    for (const FolhaGlobal &f : g.folhas)
        if (f.tipo == 0) {
            // Points into g.folhas, which is const and outlives lerFolha.
            primeira = &f;
            break;
        }
    if (!primeira)
        throw ErroXls(QStringLiteral("A pasta de trabalho não tem nenhuma planilha."));
    FormatadorNumeros formatador(locale, g.datas1904);
    // Every workbook format code is registered before any cell is formatted.
    for (const auto &[indice, codigo] : g.formatos)
        formatador.definir(indice, codigo);
    return lerFolha(fluxo, g, *primeira, formatador);
}

FolhaLida lerPrimeiraFolha(const QString &arquivo, const QLocale &locale, const ProgressoLeitura &progresso)
{
    AvancoLeitura avanco(progresso);
    // The stream is read from the file as needed, never held whole.
    const std::unique_ptr<FonteRegistros> fonte = abrirFonteArquivo(arquivo);
    // Progress is attached only when a callback was given.
    if (progresso)
        fonte->acompanhar(&avanco);
    FolhaLida folha = lerPrimeiraFolhaDaFonte(*fonte, locale);
    // Reports 1000 only after the whole sheet was read.
    avanco.concluir();
    return folha;
}

} // namespace xls
