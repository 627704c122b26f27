// Appending a sheet to an existing workbook: the globals are rewritten with one more
// sheet and the new texts at the end of the shared string table; the existing sheets
// are copied byte for byte but for the flags that tell a sheet is selected, so that the
// workbook opens on the first new sheet; every other stream and storage of the file stays
// as it was.

#include "xls/conteiner_ole.h"
#include "xls/erro_xls.h"
#include "xls/escritor_bytes.h"
#include "xls/escritor_folha.h"
#include "xls/escritor_sst.h"
#include "xls/escritor_xls.h"
#include "xls/progresso_pasta.h"
#include "xls/registros_biff.h"

#include <algorithm>
#include <optional>

namespace xls {

namespace {

constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kTabId = 0x013D;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kWindow2 = 0x023E;
// WINDOW2 flags of the sheet shown: its tab selected, and it is the one displayed.
constexpr uint16_t kFolhaSelecionada = 0x0200, kFolhaExibida = 0x0400;
constexpr uint16_t kXfTextoNumero = 49; // built-in number format "@"
// Excel holds about 4000 cell formats; past that the new cells use the default one
// (every workbook has it: 15 style formats come first).
constexpr int kMaxXfs = 4000;
constexpr uint16_t kXfCelulaPadrao = 15;

const QString kNaoAlterado = QStringLiteral(" O arquivo não foi alterado.");

[[noreturn]] void corrompido(const QString &detalhe)
{
    throw ErroXls(QStringLiteral("A pasta de trabalho está corrompida (%1).").arg(detalhe) + kNaoAlterado);
}

struct Planilha {
    QString nome;
    uint32_t posicao = 0;
    uint8_t tipo = 0;
    std::size_t parte = 0; // which part of the globals holds its BOUNDSHEET record
};

// The globals as parts to write back: most are copied record by record as they were.
struct Parte {
    enum Tipo {
        Copia,
        Planilha,
        Sst,
        ReferenciaPropria,
        UltimoXf,
        IdsPlanilhas,
        JanelaPasta
    } tipo = Copia;
    std::size_t inicio = 0, fim = 0; // bytes of the original stream
};

struct Globais {
    std::vector<Parte> partes;
    std::vector<Planilha> planilhas;
    std::vector<std::span<const uint8_t>> corposSst;
    int xfs = 0;
    std::size_t fim = 0; // just past the EOF record
};

QString nomeDaPlanilha(std::span<const uint8_t> d)
{
    if (d.size() < 8)
        corrompido(QStringLiteral("registro de planilha curto demais"));
    const std::size_t n = d[6];
    const bool alto = d[7] & 0x01;
    if (8 + n * (alto ? 2 : 1) > d.size())
        corrompido(QStringLiteral("nome de planilha truncado"));
    QString nome;
    for (std::size_t i = 0; i < n; ++i)
        nome.append(QChar(alto ? lerU16(d, 8 + 2 * i) : d[8 + i]));
    return nome;
}

Globais lerGlobais(std::span<const uint8_t> wb)
{
    LeitorRegistros leitor(wb);
    RegistroBiff r;
    if (!leitor.proximo(r) || r.id != id::kBof || r.dados.size() < 4)
        throw ErroXls(QStringLiteral("O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).") + kNaoAlterado);
    if (lerU16(r.dados, 0) != 0x0600 || lerU16(r.dados, 2) != 0x0005)
        throw ErroXls(
            QStringLiteral("A pasta de trabalho foi gravada numa versão do Excel anterior à 97; só é possível "
                           "acrescentar planilhas ao formato Excel 97-2003.")
            + kNaoAlterado);
    Globais g;
    g.partes.push_back({Parte::Copia, 0, leitor.posicao()});
    std::optional<std::size_t> ultimoXf;
    while (true) {
        if (!leitor.proximo(r))
            corrompido(QStringLiteral("o fim da lista de planilhas não foi encontrado"));
        const std::size_t fimRegistro = leitor.posicao();
        switch (r.id) {
        case id::kFilePass:
            throw ErroXls(QStringLiteral("A pasta de trabalho está protegida por senha (criptografada); não é possível "
                                         "acrescentar planilhas a ela.")
                          + kNaoAlterado);
        case id::kBoundSheet: {
            Planilha p;
            p.nome = nomeDaPlanilha(r.dados);
            p.posicao = lerU32(r.dados, 0);
            p.tipo = r.dados[5];
            p.parte = g.partes.size();
            g.planilhas.push_back(p);
            g.partes.push_back({Parte::Planilha, r.posicao, fimRegistro});
            break;
        }
        case id::kSst: {
            if (!g.corposSst.empty())
                corrompido(QStringLiteral("duas tabelas de textos"));
            g.corposSst.push_back(r.dados);
            while (leitor.idSeguinte() == id::kContinue && leitor.proximo(r))
                g.corposSst.push_back(r.dados);
            g.partes.push_back({Parte::Sst, 0, 0});
            break;
        }
        case id::kExtSst:
            break;   // rebuilt after the new table
        case kTabId: // one id per sheet
            g.partes.push_back({Parte::IdsPlanilhas, r.posicao, fimRegistro});
            break;
        case kWindow1: // names the active sheet
            g.partes.push_back({Parte::JanelaPasta, r.posicao, fimRegistro});
            break;
        case id::kSupBook:
            if (r.dados.size() == 4 && lerU16(r.dados, 2) == 0x0401)
                g.partes.push_back({Parte::ReferenciaPropria, r.posicao, fimRegistro});
            else
                g.partes.push_back({Parte::Copia, r.posicao, fimRegistro});
            break;
        case kXf:
            ++g.xfs;
            ultimoXf = g.partes.size();
            g.partes.push_back({Parte::Copia, r.posicao, fimRegistro});
            break;
        case id::kEof:
            g.fim = fimRegistro;
            if (!ultimoXf)
                corrompido(QStringLiteral("nenhum formato de célula"));
            g.partes.insert(g.partes.begin() + std::ptrdiff_t(*ultimoXf + 1), Parte{Parte::UltimoXf, 0, 0});
            for (Planilha &p : g.planilhas)
                if (p.parte > *ultimoXf)
                    ++p.parte;
            if (g.planilhas.empty())
                corrompido(QStringLiteral("nenhuma planilha na lista"));
            return g;
        default:
            // Neighbouring records copied together are one part (not the last cell
            // format's: the new one goes right after it).
            if (g.partes.back().tipo == Parte::Copia && g.partes.back().fim == r.posicao
                && ultimoXf != g.partes.size() - 1)
                g.partes.back().fim = fimRegistro;
            else
                g.partes.push_back({Parte::Copia, r.posicao, fimRegistro});
        }
    }
}

// End of the substream starting at inicio (just past its EOF, nested substreams of
// charts included); the INDEX and WINDOW2 records at its own level are reported to
// indices and janelas.
std::size_t fimDaSubsecao(std::span<const uint8_t> wb, std::size_t inicio, std::vector<RegistroBiff> &indices,
                          std::vector<RegistroBiff> &janelas)
{
    LeitorRegistros leitor(wb, inicio);
    RegistroBiff r;
    if (!leitor.proximo(r) || r.id != id::kBof)
        corrompido(QStringLiteral("uma planilha não começa onde a lista de planilhas indica"));
    int nivel = 1;
    while (nivel > 0) {
        if (!leitor.proximo(r))
            corrompido(QStringLiteral("uma planilha termina antes do fim"));
        if (r.id == id::kBof)
            ++nivel;
        else if (r.id == id::kEof)
            --nivel;
        else if (r.id == id::kIndex && nivel == 1)
            indices.push_back(r);
        else if (r.id == kWindow2 && nivel == 1 && r.dados.size() >= 2)
            janelas.push_back(r);
    }
    return leitor.posicao();
}

// The first of "Planilha2", "Planilha3", ... that no sheet has, whatever the case.
QString proximoNomeLivre(const std::vector<Planilha> &planilhas, const std::vector<QString> &novos)
{
    for (int n = 2;; ++n) {
        const QString nome = QStringLiteral("Planilha%1").arg(n);
        auto igual = [&](const QString &outro) { return QString::compare(outro, nome, Qt::CaseInsensitive) == 0; };
        const bool usado =
            std::any_of(planilhas.begin(), planilhas.end(), [&](const Planilha &p) { return igual(p.nome); })
            || std::any_of(novos.begin(), novos.end(), igual);
        if (!usado)
            return nome;
    }
}

} // namespace

QString acrescentarFolha(const QString &arquivo, const FonteFolha &folha)
{
    return acrescentarFolhas(arquivo, {&folha}).front();
}

std::vector<QString> acrescentarFolhas(const QString &arquivo, const std::vector<const FonteFolha *> &folhas,
                                       const ProgressoPasta &progresso)
{
    if (folhas.empty() || std::find(folhas.begin(), folhas.end(), nullptr) != folhas.end())
        throw ErroXls(QStringLiteral("Não há planilha a acrescentar.") + kNaoAlterado);
    ConteinerOle conteiner = lerConteinerOle(arquivo);
    std::vector<FluxoOle> &fluxos = conteiner.fluxos;
    // Excel 97 and later name the stream "Workbook"; some programs write the same
    // content under Excel 95's "Book" (the version in its first record tells them apart).
    auto fluxoChamado = [&](const QString &nome) {
        return std::find_if(fluxos.begin(), fluxos.end(), [&](const FluxoOle &f) {
            return QString::compare(f.caminho, nome, Qt::CaseInsensitive) == 0;
        });
    };
    auto fluxoWorkbook = fluxoChamado(QStringLiteral("Workbook"));
    if (fluxoWorkbook == fluxos.end())
        fluxoWorkbook = fluxoChamado(QStringLiteral("Book"));
    if (fluxoWorkbook == fluxos.end())
        throw ErroXls(QStringLiteral("O arquivo não é uma pasta de trabalho do Excel 97-2003 (.xls).") + kNaoAlterado);
    const QByteArray original = fluxoWorkbook->dados;
    const std::span<const uint8_t> wb(reinterpret_cast<const uint8_t *>(original.constData()),
                                      std::size_t(original.size()));

    Globais g = lerGlobais(wb);

    // Every substream the list points at, one after the other without overlapping, and
    // where the last one ends.
    std::vector<std::size_t> inicios;
    for (const Planilha &p : g.planilhas) {
        if (p.posicao < g.fim || p.posicao >= wb.size())
            corrompido(QStringLiteral("posição de planilha fora do arquivo"));
        inicios.push_back(p.posicao);
    }
    std::sort(inicios.begin(), inicios.end());
    if (std::adjacent_find(inicios.begin(), inicios.end()) != inicios.end())
        corrompido(QStringLiteral("duas planilhas na mesma posição"));
    std::vector<RegistroBiff> indices, janelas;
    std::size_t fimSubsecoes = g.fim;
    for (std::size_t i = 0; i < inicios.size(); ++i) {
        const std::size_t limite = i + 1 < inicios.size() ? inicios[i + 1] : wb.size();
        fimSubsecoes = std::max(fimSubsecoes, fimDaSubsecao(wb.first(limite), inicios[i], indices, janelas));
    }
    // Whatever follows the last sheet stays, unless it is only padding.
    if (std::any_of(wb.begin() + std::ptrdiff_t(fimSubsecoes), wb.end(), [](uint8_t b) { return b != 0; }))
        fimSubsecoes = wb.size();

    std::vector<QString> nomes;
    for (std::size_t i = 0; i < folhas.size(); ++i)
        nomes.push_back(proximoNomeLivre(g.planilhas, nomes));
    const bool novoXf = g.xfs < kMaxXfs;
    const uint16_t xfTexto = novoXf ? uint16_t(g.xfs) : kXfCelulaPadrao;

    TabelaSst sst;
    if (!g.corposSst.empty())
        sst.carregarExistente(g.corposSst);
    std::vector<FolhaPreparada> novas;
    qsizetype bytesNovas = 0;
    reservarTextos(sst, folhas);
    AvancoFolhas avanco(progresso, folhas, 0, kPorMilCelulas);
    for (const FonteFolha *folha : folhas) {
        const int indice = int(novas.size());
        novas.push_back(prepararFolha(*folha, sst, xfTexto, [&avanco, indice](int l) { avanco.linha(indice, l); }));
        bytesNovas += tamanhoFolha(novas.back());
    }
    avanco.concluido();

    QByteArray saida;
    saida.reserve(original.size() + sst.bytesMaximos() + bytesNovas + 64 * qsizetype(nomes.size()) + 8192);
    Bytes b(saida);
    std::vector<qsizetype> posicoesAntigas; // offset fields of the existing sheets, in order
    std::vector<qsizetype> posicoesNovas;
    const std::size_t ultimaPlanilha = g.planilhas.back().parte;
    bool sstGravada = false;
    for (std::size_t i = 0; i < g.partes.size(); ++i) {
        const Parte &p = g.partes[i];
        switch (p.tipo) {
        case Parte::Copia:
            saida.append(original.constData() + p.inicio, qsizetype(p.fim - p.inicio));
            break;
        case Parte::UltimoXf:
            if (novoXf)
                gravarXfCelula(saida, kXfTextoNumero);
            break;
        case Parte::Planilha:
            posicoesAntigas.push_back(saida.size() + 4);
            saida.append(original.constData() + p.inicio, qsizetype(p.fim - p.inicio));
            if (i == ultimaPlanilha)
                for (const QString &nome : nomes)
                    posicoesNovas.push_back(gravarBoundSheet(saida, nome));
            break;
        case Parte::Sst:
            sst.gravar(saida);
            sstGravada = true;
            break;
        case Parte::IdsPlanilhas: {
            const std::span<const uint8_t> ids = wb.subspan(p.inicio + 4, p.fim - p.inicio - 4);
            uint16_t maior = 0;
            for (std::size_t k = 0; k + 2 <= ids.size(); k += 2)
                maior = std::max(maior, lerU16(ids, k));
            saida.append(original.constData() + p.inicio, qsizetype(p.fim - p.inicio));
            const std::size_t cabem =
                ids.size() >= std::size_t(kMaxCorpoRegistro)
                    ? 0
                    : std::min<std::size_t>((kMaxCorpoRegistro - ids.size()) / 2, 0xFFFFu - maior);
            const std::size_t mais = std::min(nomes.size(), cabem);
            for (std::size_t k = 1; k <= mais; ++k)
                b.u16(uint16_t(maior + k));
            const qsizetype campoTamanho = saida.size() - qsizetype(ids.size() + 2 * mais) - 2;
            Bytes::escreverU16(saida, campoTamanho, uint16_t(ids.size() + 2 * mais));
            break;
        }
        case Parte::JanelaPasta: {
            // The first new sheet is the active one, and the only tab selected.
            saida.append(original.constData() + p.inicio, qsizetype(p.fim - p.inicio));
            const qsizetype corpo = saida.size() - qsizetype(p.fim - p.inicio) + 4;
            if (p.fim - p.inicio >= 4 + 16) {
                Bytes::escreverU16(saida, corpo + 10, uint16_t(std::min<std::size_t>(g.planilhas.size(), 0xFFFF)));
                Bytes::escreverU16(saida, corpo + 14, 1);
            }
            break;
        }
        case Parte::ReferenciaPropria: {
            const qsizetype r = b.inicio(id::kSupBook);
            b.u16(uint16_t(g.planilhas.size() + nomes.size()));
            b.u16(0x0401);
            b.fim(r);
            break;
        }
        }
    }
    if (!sstGravada && !sst.vazia())
        sst.gravar(saida);
    const qsizetype r = b.inicio(id::kEof);
    b.fim(r);

    // Every existing substream moves by the same amount.
    const int64_t deslocamento = int64_t(saida.size()) - int64_t(g.fim);
    for (std::size_t i = 0; i < g.planilhas.size(); ++i)
        Bytes::escreverU32(saida, posicoesAntigas[i], uint32_t(int64_t(g.planilhas[i].posicao) + deslocamento));
    const qsizetype inicioCopia = saida.size();
    saida.append(original.constData() + g.fim, qsizetype(fimSubsecoes - g.fim));
    // INDEX records hold stream positions (of DEFCOLWIDTH and of each DBCELL).
    for (const RegistroBiff &ind : indices) {
        const qsizetype corpo = inicioCopia + qsizetype(ind.posicao - g.fim) + 4;
        if (ind.dados.size() < 16)
            continue;
        auto mover = [&](std::size_t campo) {
            const uint32_t v = lerU32(ind.dados, campo);
            if (v != 0)
                Bytes::escreverU32(saida, corpo + qsizetype(campo), uint32_t(int64_t(v) + deslocamento));
        };
        mover(12);
        for (std::size_t campo = 16; campo + 4 <= ind.dados.size(); campo += 4)
            mover(campo);
    }
    // The sheets there were are no longer selected nor shown: the new one is.
    for (const RegistroBiff &janela : janelas) {
        const qsizetype corpo = inicioCopia + qsizetype(janela.posicao - g.fim) + 4;
        const uint16_t opcoes = lerU16(janela.dados, 0);
        Bytes::escreverU16(saida, corpo, uint16_t(opcoes & ~(kFolhaSelecionada | kFolhaExibida)));
    }

    for (std::size_t i = 0; i < novas.size(); ++i) {
        Bytes::escreverU32(saida, posicoesNovas[i], uint32_t(saida.size()));
        gravarFolha(saida, novas[i], sst, i == 0);
        novas[i] = FolhaPreparada();
    }
    completarFluxoWorkbook(saida);
    if (saida.size() > qsizetype(UINT32_MAX))
        throw ErroXls(QStringLiteral("A pasta de trabalho ficaria grande demais para o formato Excel 97-2003.")
                      + kNaoAlterado);

    fluxoWorkbook->dados = saida;
    gravarConteinerOle(arquivo, conteiner, gravacaoDoConteiner(progresso, int(folhas.size())));
    return nomes;
}

} // namespace xls
