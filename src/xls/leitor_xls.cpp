// Opening a workbook: the container, the "Workbook" stream and its globals.

#include "conteiner_ole.h"
#include "erro_xls.h"
#include "leitor_fluxo.h"
#include "leitor_strings.h"

namespace xls {

namespace {

constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kFilepass = 0x002F, kDatemode = 0x0022,
                   kFormat = 0x041E, kXf = 0x00E0, kSst = 0x00FC, kBoundsheet = 0x0085;
constexpr uint16_t kVersaoBiff8 = 0x0600;

} // namespace

QString mensagemNaoEhXls()
{
    return QStringLiteral("O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).");
}

QString mensagemExcel95()
{
    return QStringLiteral("Formato do Excel 5.0/95 não suportado; salve a pasta como Excel 97-2003.");
}

Globais lerGlobais(std::span<const uint8_t> fluxo)
{
    LeitorRegistros leitor(fluxo);
    RegistroBiff r;
    if (!leitor.proximo(r)) {
        if (fluxo.empty())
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
    if (lerU16(r.dados, 2) != 0x0005)
        throw ErroXls(mensagemNaoEhXls());

    Globais g;
    bool terminou = false;
    while (!terminou && leitor.proximo(r)) {
        const auto d = r.dados;
        switch (r.id) {
        case kEof: terminou = true; break;
        case kFilepass:
            throw ErroXls(QStringLiteral("A pasta de trabalho está protegida por senha e não pode ser lida."));
        case kDatemode: g.datas1904 = lerU16(d, 0) == 1; break;
        case kFormat: {
            QString codigo;
            if (d.size() < 2 || !lerStringSimples(d, 2, true, codigo))
                erroCorrompido(QStringLiteral("um formato de número está incompleto"));
            g.formatos.emplace_back(lerU16(d, 0), codigo);
            break;
        }
        case kXf:
            if (d.size() < 4)
                erroCorrompido(QStringLiteral("um estilo de célula está incompleto"));
            g.formatoDoXf.push_back(lerU16(d, 2));
            break;
        case kSst: {
            FluxoContinuado sst;
            sst.adicionarRegistroEContinuacoes(r, leitor);
            g.strings = lerTabelaStrings(sst);
            break;
        }
        case kBoundsheet: {
            FolhaGlobal f;
            if (d.size() < 8 || !lerStringSimples(d, 6, false, f.nome))
                erroCorrompido(QStringLiteral("a lista de planilhas está incompleta"));
            f.posicao = lerU32(d, 0);
            f.tipo = d[5];
            g.folhas.push_back(f);
            break;
        }
        default: break;
        }
    }
    if (!terminou)
        erroCorrompido(QStringLiteral("a pasta de trabalho termina antes do fim dos dados gerais"));
    return g;
}

FolhaLida lerPrimeiraFolhaDoFluxo(std::span<const uint8_t> fluxo, const QLocale &locale)
{
    const Globais g = lerGlobais(fluxo);
    const FolhaGlobal *primeira = nullptr;
    for (const FolhaGlobal &f : g.folhas)
        if (f.tipo == 0) {
            primeira = &f;
            break;
        }
    if (!primeira)
        throw ErroXls(QStringLiteral("A pasta de trabalho não tem nenhuma planilha."));
    FormatadorNumeros formatador(locale, g.datas1904);
    for (const auto &[indice, codigo] : g.formatos)
        formatador.definir(indice, codigo);
    return lerFolha(fluxo, g, *primeira, formatador);
}

FolhaLida lerPrimeiraFolha(const QString &arquivo, const QLocale &locale)
{
    const std::vector<FluxoOle> fluxos = lerFluxosOle(arquivo);
    const FluxoOle *livro = nullptr;
    bool livroAntigo = false;
    for (const FluxoOle &f : fluxos) {
        if (f.caminho.compare(u"Workbook", Qt::CaseInsensitive) == 0)
            livro = &f;
        else if (f.caminho.compare(u"Book", Qt::CaseInsensitive) == 0)
            livroAntigo = true;
    }
    if (!livro)
        throw ErroXls(livroAntigo ? mensagemExcel95() : mensagemNaoEhXls());
    const auto *bytes = reinterpret_cast<const uint8_t *>(livro->dados.constData());
    return lerPrimeiraFolhaDoFluxo(std::span<const uint8_t>(bytes, std::size_t(livro->dados.size())), locale);
}

} // namespace xls
