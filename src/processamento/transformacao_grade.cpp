/*
 * Reshapes a grid to match the mapping table. Row 1 holds headers and records start at row 2;
 * columns count from 1, and config rows from 1. Input headers are matched, with ASCII case
 * ignored, against the config's Original names. TransformarGradeLocal runs its steps in a fixed
 * order. Renaming comes last because every earlier step finds columns by their original names.
 * Formatting fills each column in parallel blocks and then writes it in one pass. CamposAusentes
 * and VerificarCamposDaEntrada check beforehand that every named field exists in the input.
 */
#include "transformacao_grade.h"

#include "mascara_formatacao.h"
#include "paralelo.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

// Only A to Z change; every other byte, including all UTF-8 multi-byte bytes, stays as is.
char minuscula(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// UTF-8 never puts an ASCII byte inside a multi-byte character, so lower-casing the
// bytes A to Z compares exactly as lower-casing the text's ASCII letters does.
bool mesmoNome(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (minuscula(a[i]) != minuscula(b[i]))
            return false;
    return true;
}

// Rows whose Original equals the marker, in any case, stand for columns that InserirColunasNovas
// adds rather than input columns.
bool ehMarcador(const QString &original) { return original.compare(kMarcadorNovo, Qt::CaseInsensitive) == 0; }

std::vector<std::string> nomesOriginais(const TabelaMapeamento &config)
{
    std::vector<std::string> nomes;
    // Config row 0 is skipped, so nomes[i - 1] comes from config row i.
    for (int r = 1; r < config.rowCount(); ++r)
        nomes.push_back(config.celula(ColunaConfig::Original, r).toStdString());
    return nomes;
}

// The first data column from the left whose header matches nome, or 0.
int colunaDoNome(const GridDados &grade, std::string_view nome)
{
    // When two headers match, the leftmost one wins.
    for (int c = 1; c < grade.columnCount(); ++c)
        if (mesmoNome(grade.celulaUtf8(c, 1), nome))
            return c;
    return 0;
}

bool configurado(std::string_view cabecalho, const std::vector<std::string> &nomes)
{
    for (const std::string &nome : nomes)
        if (mesmoNome(cabecalho, nome))
            return true;
    return false;
}

// The formatted texts of some rows of a column, one after another, and where each ends.
struct BlocoFormatado {
    std::string textos;
    std::vector<std::size_t> fins;
};

constexpr int kLinhasPorBloco = 32768;

// Every record of column c through the mask: the values are formatted on every core
// (reading the grid only), then written in one pass.
void formatarColuna(GridDados &grade, int c, const MascaraCompilada &mascara,
                    const std::function<void(long long linhas)> &avancou)
{
    // With rowCount 70,000 there are 69,998 records in 3 blocks: 32,768, 32,768 and 2,462.
    const int primeira = 2, linhas = std::max(0, grade.rowCount() - primeira);
    const int quantos = (linhas + kLinhasPorBloco - 1) / kLinhasPorBloco;
    std::vector<BlocoFormatado> blocos(static_cast<std::size_t>(quantos));
    std::atomic<long long> prontas{0};
    long long relatadas = 0;
    // The second callback passes on the rows finished since its last call, so avancou gets
    // increments, not totals.
    ParaCadaBlocoEmParalelo(
        quantos,
        [&](int b) {
            BlocoFormatado &bloco = blocos[std::size_t(b)];
            const int de = primeira + b * kLinhasPorBloco, ate = std::min(grade.rowCount(), de + kLinhasPorBloco);
            bloco.fins.reserve(std::size_t(ate - de));
            std::string formatado;
            for (int k = de; k < ate; ++k) {
                mascara.aplicarUtf8(grade.celulaUtf8(c, k), formatado);
                bloco.textos += formatado;
                bloco.fins.push_back(bloco.textos.size());
            }
            // Blocks finish on different workers, so the count is atomic.
            prontas += ate - de;
        },
        [&] {
            const long long agora = prontas;
            avancou(agora - relatadas);
            relatadas = agora;
        });
    // This reports the rows finished after the last periodic report.
    avancou(prontas - relatadas);
    // Cells are written only after all formatting is done, so the workers only ever read the grid.
    for (int b = 0; b < quantos; ++b) {
        const BlocoFormatado &bloco = blocos[std::size_t(b)];
        std::size_t inicio = 0;
        for (std::size_t i = 0; i < bloco.fins.size(); ++i) {
            grade.setCelulaUtf8(c, primeira + b * kLinhasPorBloco + int(i),
                                std::string_view(bloco.textos).substr(inicio, bloco.fins[i] - inicio));
            inicio = bloco.fins[i];
        }
        // Each block's memory is freed as soon as it is written.
        blocos[std::size_t(b)] = {};
    }
}

} // namespace

int ContarCamposConfigurados(const GridDados &grade, const TabelaMapeamento &config)
{
    const std::vector<std::string> nomes = nomesOriginais(config);
    int total = 0;
    // The total is the input columns that some config row names, plus one per marker row.
    for (int c = 1; c < grade.columnCount(); ++c)
        total += configurado(grade.celulaUtf8(c, 1), nomes) ? 1 : 0;
    for (int r = 1; r < config.rowCount(); ++r)
        total += ehMarcador(config.celula(ColunaConfig::Original, r)) ? 1 : 0;
    return total;
}

void InserirColunasNovas(GridDados &grade, const TabelaMapeamento &config)
{
    for (int r = 1; r < config.rowCount(); ++r) {
        const QString original = config.celula(ColunaConfig::Original, r);
        if (!ehMarcador(original))
            continue;
        // Each new column goes in at position 1, so later marker rows land left of earlier ones;
        // OrdenarColunas sets the final order.
        grade.inserirColunas(1);
        grade.setCelula(1, 1, original);
        const std::string entrada = config.celula(ColunaConfig::Entrada, r).toStdString();
        // With no Entrada text, only the header is set.
        if (entrada.empty())
            continue;
        // Reserves Entrada's size times the record count; 3 bytes across 1,000 records is 3,000.
        grade.reservarBytes(1, entrada.size() * std::size_t(std::max(0, grade.rowCount() - 2)));
        for (int k = 2; k < grade.rowCount(); ++k)
            grade.setCelulaUtf8(1, k, entrada);
    }
}

void ExcluirColunasNaoConfiguradas(GridDados &grade, const TabelaMapeamento &config)
{
    const std::vector<std::string> nomes = nomesOriginais(config);
    // Going right to left keeps deletions from shifting the columns still to be visited.
    for (int c = grade.columnCount() - 1; c >= 1; --c)
        if (!configurado(grade.celulaUtf8(c, 1), nomes))
            grade.excluirColunas(c);
}

void OrdenarColunas(GridDados &grade, const TabelaMapeamento &config)
{
    const std::vector<std::string> nomes = nomesOriginais(config);
    // Config row i's field goes to column i. With nomes {B, A} and columns A B, i = 1 finds B at 2
    // and moves it to 1; A is then already at 2.
    for (int i = 1; i <= int(nomes.size()); ++i) {
        const int c = colunaDoNome(grade, nomes[std::size_t(i - 1)]);
        // A name not in the grid is skipped, as is a field already in place.
        if (c == 0 || c == i)
            continue;
        if (i >= grade.columnCount())
            throw ErroProcessamento(
                QStringLiteral("Não foi possível ordenar as colunas: o campo \"%1\" (linha %2 do mapeamento) "
                               "iria para a posição %2, mas a entrada tem só %3 colunas mapeadas. Confira a "
                               "coluna \"Nome Campo Original\": alguma linha acima pode não corresponder a "
                               "nenhum campo da entrada.")
                    .arg(QString::fromStdString(nomes[std::size_t(i - 1)]))
                    .arg(i)
                    .arg(grade.columnCount() - 1));
        grade.moverColuna(c, i);
    }
}

void RenomearCabecalhos(GridDados &grade, const TabelaMapeamento &config)
{
    for (int r = 1; r < config.rowCount(); ++r) {
        // A row whose Original matches no header changes nothing.
        const int c = colunaDoNome(grade, config.celula(ColunaConfig::Original, r).toStdString());
        if (c != 0)
            grade.setCelula(c, 1, config.celula(ColunaConfig::Desejado, r));
    }
}

void CriarCabecalho(GridDados &grade)
{
    // The new row 1 pushes the old first row to row 2, and its texts are copied up, so the first
    // record also serves as headers.
    grade.inserirLinhas(1);
    for (int c = 1; c < grade.columnCount(); ++c)
        grade.setCelulaUtf8(c, 1, std::string(grade.celulaUtf8(c, 2)));
}

std::vector<PassoFormatacao> PlanejarFormatacao(const GridDados &grade, const TabelaMapeamento &config,
                                                VarianteFormatacao variante)
{
    std::vector<PassoFormatacao> passos;
    for (int r = 1; r < config.rowCount(); ++r) {
        const QString mascara = config.celula(ColunaConfig::Formatacao, r);
        // Rows with an empty mask make no step.
        if (ClassificarMascara(mascara) == TipoMascara::Vazia)
            continue;
        const int c = colunaDoNome(grade, config.celula(ColunaConfig::Original, r).toStdString());
        if (c == 0)
            continue;
        // In the Constante variant, a column whose header is exactly the marker text gets the mask
        // text itself as every value.
        const bool constante =
            variante == VarianteFormatacao::Constante && grade.celulaUtf8(c, 1) == kMarcadorNovo.toStdString();
        passos.push_back({c, mascara, constante});
    }
    return passos;
}

void FormatarColunas(GridDados &grade, const TabelaMapeamento &config, VarianteFormatacao variante,
                     const ProgressoFormatacao &progresso)
{
    const std::vector<PassoFormatacao> passos = PlanejarFormatacao(grade, config, variante);
    // Work done so far and in all, in cells, for the progress report.
    const long long total = (long long)passos.size() * std::max(0, grade.rowCount() - 2);
    long long feitas = 0;
    for (const PassoFormatacao &passo : passos) {
        if (passo.constante) {
            const std::string constante = passo.mascara.toStdString();
            for (int k = 2; k < grade.rowCount(); ++k)
                grade.setCelulaUtf8(passo.coluna, k, constante);
            // Constant steps add to the count, but nothing is reported until a formatted column
            // reports.
            feitas += std::max(0, grade.rowCount() - 2);
            continue;
        }
        formatarColuna(grade, passo.coluna, MascaraCompilada(passo.mascara), [&](long long linhas) {
            feitas += linhas;
            if (progresso && total > 0)
                progresso(int(1000 * feitas / total));
        });
    }
}

QStringList CamposAusentes(const std::vector<std::string_view> &cabecalho, const TabelaMapeamento &config)
{
    QStringList ausentes;
    for (int r = 1; r < config.rowCount(); ++r) {
        const QString original = config.celula(ColunaConfig::Original, r);
        // Marker rows need no input column, and a name already found absent is listed once.
        if (ehMarcador(original) || ausentes.contains(original))
            continue;
        const std::string nome = original.toStdString();
        if (std::none_of(cabecalho.begin(), cabecalho.end(), [&nome](std::string_view c) { return mesmoNome(c, nome); }))
            ausentes << original;
    }
    return ausentes;
}

QStringList CamposAusentes(const GridDados &grade, const TabelaMapeamento &config)
{
    std::vector<std::string_view> cabecalho;
    for (int c = 1; c < grade.columnCount(); ++c)
        cabecalho.push_back(grade.celulaUtf8(c, 1));
    return CamposAusentes(cabecalho, config);
}

namespace {
void recusarSeFaltam(const QStringList &ausentes)
{
    if (!ausentes.isEmpty())
        throw ErroProcessamento(QStringLiteral("Os campos da tabela de configurações a seguir não existem no arquivo de "
                                               "entrada: %1. Escolha o formato de saída de novo para remontar a tabela.")
                                    .arg(ausentes.join(QStringLiteral(", "))));
}
} // namespace

void VerificarCamposDaEntrada(const std::vector<std::string_view> &cabecalho, const TabelaMapeamento &config)
{
    recusarSeFaltam(CamposAusentes(cabecalho, config));
}

void VerificarCamposDaEntrada(const GridDados &grade, const TabelaMapeamento &config)
{
    recusarSeFaltam(CamposAusentes(grade, config));
}

void TransformarGradeLocal(GridDados &grade, const TabelaMapeamento &config, bool semCabecalho,
                           const ProgressoFormatacao &progresso)
{
    // The header must exist before columns are inserted, deleted or ordered by name.
    if (semCabecalho)
        CriarCabecalho(grade);
    InserirColunasNovas(grade, config);
    ExcluirColunasNaoConfiguradas(grade, config);
    OrdenarColunas(grade, config);
    // The Constante variant fills marker columns with their mask text.
    FormatarColunas(grade, config, VarianteFormatacao::Constante, progresso);
    RenomearCabecalhos(grade, config);
}
