/*
 * Compiles a mapping table into a plan. Input names are indexed under an ASCII-folded key, any
 * field the table names but the input lacks is refused, and each mapping row becomes a Coluna
 * holding either an input column or a constant, plus its compiled mask. aplicar turns one record
 * into output cells. relatarFalhaPorColuna replays records column by column to choose which mask
 * failure to report. The grid helpers feed a GridDados through the same plan to build a reshaped
 * grid.
 */
#include "processamento/plano_mapeamento.h"

#include "layout/classificacao_mascara.h"
#include "nucleo/texto_ascii.h"

#include <algorithm>
#include <unordered_map>

namespace {

// UTF-8 never puts an ASCII byte inside a multi-byte character, so lower-casing the bytes
// A to Z folds exactly the text's ASCII letters.
std::string chaveDoNome(std::string_view nome)
{
    std::string chave(nome);
    for (char &c : chave)
        c = MinusculaAscii(c);
    return chave;
}

// kMarcadorNovo in any letter case marks a new column; the constructor separately checks the exact
// spelling.
bool ehMarcador(const QString &original) { return original.compare(kMarcadorNovo, Qt::CaseInsensitive) == 0; }

// The input columns of every name, left to right.
using ColunasPorNome = std::unordered_map<std::string, std::vector<int>>;

// Duplicate names share one key and keep their columns in order: the names "A", "a", "B" give "a"
// → [0, 1] and "b" → [2].
ColunasPorNome indexar(const std::vector<std::string_view> &nomes)
{
    ColunasPorNome indice;
    indice.reserve(nomes.size());
    for (std::size_t c = 0; c < nomes.size(); ++c)
        indice[chaveDoNome(nomes[c])].push_back(int(c));
    return indice;
}

// Row 0 is skipped. Duplicates are dropped only when spelled exactly alike, so "Nome" and "nome",
// both missing, are both listed.
QStringList ausentes(const ColunasPorNome &indice, const TabelaMapeamento &config)
{
    QStringList faltam;
    for (int r = 1; r < config.rowCount(); ++r) {
        const QString original = config.celula(ColunaConfig::Original, r);
        if (!ehMarcador(original) && !indice.count(chaveDoNome(original.toStdString())) && !faltam.contains(original))
            faltam << original;
    }
    return faltam;
}

void recusarSeFaltam(const QStringList &faltam)
{
    if (!faltam.isEmpty())
        throw ErroProcessamento(QStringLiteral("Os campos da tabela de configurações a seguir não existem no arquivo "
                                               "de entrada: %1.")
                                    .arg(faltam.join(QStringLiteral(", ")))
                                + DicaRemontarTabela());
}

} // namespace

PlanoMapeamento::PlanoMapeamento(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config,
                                 VarianteFormatacao variante, const ConfiguracoesFormato &formatos)
{
    const ColunasPorNome indice = indexar(nomes);
    recusarSeFaltam(ausentes(indice, config));
    // Example: the input has "Cod" and "cod" (columns 0 and 1), and three rows name "COD". They
    // take column 0, then 1, then min(2, 1) = 1 again.
    std::unordered_map<std::string, std::size_t> usos; // rows so far naming each field
    for (int r = 1; r < config.rowCount(); ++r) {
        const QString original = config.celula(ColunaConfig::Original, r);
        const QString mascara = config.celula(ColunaConfig::Formatacao, r);
        // A mask that classifies as Vazia leaves the value as it is, with no compiled mask.
        const bool comMascara = ClassificarMascara(mascara) != TipoMascara::Vazia;
        nomes_.push_back(config.celula(ColunaConfig::Desejado, r).toStdString());
        Coluna coluna;
        if (ehMarcador(original)) {
            coluna.constante = config.celula(ColunaConfig::Entrada, r).toStdString();
            // The == here is case-sensitive, so "[novo]" in other casing has its mask compiled and
            // applied to the Entrada text instead of replacing it.
            if (comMascara && variante == VarianteFormatacao::Constante && original == kMarcadorNovo) {
                coluna.constante = mascara.toStdString();
            } else if (comMascara) {
                coluna.mascara = MascaraCompilada(mascara, formatos);
                coluna.formata = true;
            }
        } else {
            const std::string chave = chaveDoNome(original.toStdString());
            const std::vector<int> &iguais = indice.at(chave);
            coluna.origem = iguais[std::min(usos[chave]++, iguais.size() - 1)];
            // This is the highest input column used, plus one, so fields past it can be left
            // unsplit.
            camposLidos_ = std::max(camposLidos_, std::size_t(coluna.origem) + 1);
            if (comMascara) {
                coluna.mascara = MascaraCompilada(mascara, formatos);
                coluna.formata = true;
            }
        }
        colunas_.push_back(std::move(coluna));
    }
    // The check runs only after every row has compiled, and only for columns fed from input; masks
    // of new columns are not checked here.
    for (const Coluna &coluna : colunas_)
        if (coluna.formata && coluna.origem >= 0)
            if (const QString falha = coluna.mascara.falhaPropria(); !falha.isEmpty())
                throw ErroFormatacao(falha);
}

// Each cell views the record's field, the column's constant or textos[j]. Cells stay valid until
// the next call and while the fields' text lives. An origem past the record's last field yields an
// empty value.
void PlanoMapeamento::aplicar(const std::vector<std::string_view> &campos, CelulasPlano &saida) const
{
    // The sizes once: the compiler cannot tell that the writes below leave them alone.
    const std::size_t n = colunas_.size(), lidos = campos.size();
    saida.textos.resize(n);
    saida.celulas.resize(n);
    const Coluna *const colunas = colunas_.data();
    std::string *const textos = saida.textos.data();
    std::string_view *const celulas = saida.celulas.data();
    for (std::size_t j = 0; j < n; ++j) {
        const Coluna &coluna = colunas[j];
        const std::string_view valor = coluna.origem < 0                    ? std::string_view(coluna.constante)
                                       : std::size_t(coluna.origem) < lidos ? campos[std::size_t(coluna.origem)]
                                                                            : std::string_view();
        if (!coluna.formata) {
            celulas[j] = valor;
            continue;
        }
        // textos[j] is overwritten for each record, reusing its buffer.
        coluna.mascara.aplicarUtf8(valor, textos[j]);
        celulas[j] = textos[j];
    }
}

// Every formatting column runs over all records before the next column starts. The first mask that
// throws leaves through percorrer, and that error is the one reported. If no mask fails on replay,
// a generic ErroFormatacao is still thrown.
void PlanoMapeamento::relatarFalhaPorColuna(const PercursoRegistros &percorrer) const
{
    std::string formatado;
    for (const Coluna &coluna : colunas_) {
        if (!coluna.formata)
            continue;
        percorrer([&](const std::vector<std::string_view> &campos) {
            const std::string_view valor = coluna.origem < 0 ? std::string_view(coluna.constante)
                                           : std::size_t(coluna.origem) < campos.size()
                                               ? campos[std::size_t(coluna.origem)]
                                               : std::string_view();
            coluna.mascara.aplicarUtf8(valor, formatado);
        });
    }
    throw ErroFormatacao(QStringLiteral("Não foi possível formatar um valor."));
}

QStringList CamposAusentes(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config)
{
    return ausentes(indexar(nomes), config);
}

// Example: the names "A", "a", "B" and the rows A, A, [NOVO] give 2 input columns plus 1 marker,
// so the result is 3.
int ContarCamposConfigurados(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config)
{
    std::unordered_map<std::string, bool> mapeados;
    int marcadores = 0;
    for (int r = 1; r < config.rowCount(); ++r) {
        const QString original = config.celula(ColunaConfig::Original, r);
        if (ehMarcador(original))
            ++marcadores;
        else
            mapeados[chaveDoNome(original.toStdString())] = true;
    }
    // Each input column counts once, however many rows name it.
    const auto contadas = std::count_if(nomes.begin(), nomes.end(),
                                        [&](std::string_view nome) { return mapeados.count(chaveDoNome(nome)) > 0; });
    return int(contadas) + marcadores;
}

void VerificarCamposDaEntrada(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config)
{
    recusarSeFaltam(CamposAusentes(nomes, config));
}

QString DicaRemontarTabela() { return QStringLiteral(" Escolha o formato de saída de novo para remontar a tabela."); }

// With no data rows the names are empty, one per data column, so the only fields the plan can find
// missing are those the table names.
std::vector<std::string_view> NomesDaGrade(const GridDados &grade)
{
    std::vector<std::string_view> nomes;
    if (grade.rowCount() > 1)
        for (int c = 1; c < grade.columnCount(); ++c)
            nomes.push_back(grade.celulaUtf8(c, 1));
    else
        nomes.resize(std::size_t(std::max(0, grade.columnCount() - 1)));
    return nomes;
}

int PrimeiroRegistroDaGrade(bool semCabecalho) { return semCabecalho ? 1 : 2; }

// de is raised to 1 and ate is capped at rowCount. One campos vector is reused, its views refilled
// for each row.
void PercorrerGrade(const GridDados &grade, int de, int ate, const ReceptorRegistro &receptor)
{
    std::vector<std::string_view> campos(std::size_t(std::max(0, grade.columnCount() - 1)));
    for (int k = std::max(de, 1); k < std::min(ate, grade.rowCount()); ++k) {
        for (int c = 1; c < grade.columnCount(); ++c)
            campos[std::size_t(c - 1)] = grade.celulaUtf8(c, k);
        receptor(campos);
    }
}

GridDados GradeRemodelada(const GridDados &grade, const TabelaMapeamento &config, bool semCabecalho,
                          VarianteFormatacao variante, const std::function<void(int porMil)> &progresso)
{
    const PlanoMapeamento plano(NomesDaGrade(grade), config, variante);
    const int primeiro = PrimeiroRegistroDaGrade(semCabecalho);
    GridDados nova;
    nova.setColumnCount(int(plano.colunas()) + 1);
    // Row 0 holds labels and row 1 the names, so with 3 records (rowCount 5, primeiro 2) the new
    // grid has 5 rows. The floor of 2 keeps the names row when there are no records.
    nova.setRowCount(std::max(2, grade.rowCount() - primeiro + 2));
    for (std::size_t j = 0; j < plano.colunas(); ++j)
        nova.setCelulaUtf8(int(j) + 1, 1, plano.nomesSaida()[j]);
    CelulasPlano celulas;
    int linha = 2;
    // The floor of 1 avoids dividing by zero when there are no records. Progress is reported every
    // 4096 records, in thousandths.
    const long long registros = std::max(1, grade.rowCount() - primeiro);
    const auto formatar = [&](const std::vector<std::string_view> &campos) {
        if (progresso && (linha - 2) % 4096 == 0)
            progresso(int(1000LL * (linha - 2) / registros));
        plano.aplicar(campos, celulas);
        for (std::size_t j = 0; j < celulas.celulas.size(); ++j)
            nova.setCelulaUtf8(int(j) + 1, linha, celulas.celulas[j]);
        ++linha;
    };
    const auto percorrer = [&](const ReceptorRegistro &receptor) {
        PercorrerGrade(grade, primeiro, grade.rowCount(), receptor);
    };
    try {
        percorrer(formatar);
    } catch (const ErroFormatacao &) {
        plano.relatarFalhaPorColuna(percorrer);
    }
    nova.usarRotulosA1();
    return nova;
}

void RemodelarGrade(GridDados &grade, const TabelaMapeamento &config, bool semCabecalho, VarianteFormatacao variante)
{
    // The new grid is built in full while the old one is intact and is assigned only afterwards,
    // so a throw leaves grade unchanged.
    grade = GradeRemodelada(grade, config, semCabecalho, variante);
}
