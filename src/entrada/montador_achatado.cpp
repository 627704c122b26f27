/*
 * Flattens nested records into a grid while a reader streams them. The constructor fixes the
 * leading columns: the file name, then one column per carried path. The reader then calls
 * iniciarArquivo per file, iniciarRegistro per record, valor or semValor per key, and
 * terminarRegistro, setting carried values in between. A key gets its column the first time it is
 * seen, and a per-column stamp of the last row that wrote it tells a first value from one to be
 * joined. Rows and columns grow by doubling, and concluir trims them, drops empty group columns,
 * checks the paths occurred and writes the names.
 */
#include "entrada/montador_achatado.h"

#include "entrada/erro_entrada.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {

// Rejoins path steps with '/' for the header of a carried column and for the messages of concluir.
QString juntarPassos(const QStringList &passos) { return passos.join(QLatin1Char('/')); }

// How many leading steps two paths share.
int passosComuns(const QStringList &a, const QStringList &b)
{
    // Counts until the first mismatch or the shorter path's end: a/b/x against a/b/c/d gives 2, x
    // against a gives 0.
    int n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

} // namespace

// The number goes in decimal between kMarcaIndice and kFimIndice, so index 12 appended to "dup"
// reads back in nomeDaChave as "dup[12]".
void AcrescentarIndice(std::string &chave, int indice)
{
    chave += MontadorAchatado::kMarcaIndice;
    chave += std::to_string(indice);
    chave += MontadorAchatado::kFimIndice;
}

MontadorAchatado::MontadorAchatado(GridDados &grade, const RegistrosAninhados &opcoes)
    : grade_(grade), textoRegistro_(opcoes.registro), passosRegistro_(PassosDoCaminho(opcoes.registro)),
      nomeDoArquivo_(opcoes.nomeDoArquivo)
{
    // A path with no steps gets no Levado and so no column.
    for (const QString &caminho : opcoes.levar) {
        Levado levado;
        levado.passos = PassosDoCaminho(caminho);
        if (levado.passos.isEmpty())
            continue;
        levado.escopo = passosComuns(levado.passos, passosRegistro_);
        levados_.push_back(std::move(levado));
    }
    // Column 0 is not counted: with the file name and two carried paths fixas_ is 3, they sit in
    // columns 1 to 3, and the first key goes to column 4.
    fixas_ = int(nomeDoArquivo_) + int(levados_.size());
    grade_.usarRotulosA1();
    grade_.setColumnCount(fixas_ + 1);
    // Rows 0 and 1 are kept for the names written by concluir; linha_ starts at 1, so the first
    // record lands on row 2.
    grade_.setRowCount(2);
    grade_.limparCelulasNaoFixas();
}

void MontadorAchatado::iniciarArquivo(const QString &nome)
{
    arquivo_ = nome.toStdString();
    // arquivos_ serves only to word the messages of concluir; visto is left set, so a carried path
    // need occur in one file only.
    ++arquivos_;
    for (Levado &levado : levados_)
        levado.temValor = false;
}

void MontadorAchatado::definirLevado(int i, std::string_view valor)
{
    Levado &levado = levados_[std::size_t(i)];
    levado.valor.assign(valor);
    levado.temValor = true;
    levado.visto = true;
}

void MontadorAchatado::iniciarRegistro()
{
    // Checked before the increment, so linha_ stops at INT_MAX - 1 and never overflows.
    if (linha_ == std::numeric_limits<int>::max() - 1)
        throw ErroEntrada(QStringLiteral("O arquivo tem mais registros do que a grade comporta."));
    ++linha_;
    // Rows double as records arrive (4, then 8), jumping to INT_MAX past 1<<29 where doubling
    // would overflow; concluir cuts the surplus.
    if (linha_ >= grade_.rowCount())
        grade_.setRowCount(linha_ < (1 << 29) ? linha_ * 2 : std::numeric_limits<int>::max());
    int coluna = 1;
    if (nomeDoArquivo_)
        grade_.setCelulaUtf8(coluna++, linha_, arquivo_);
    // The column advances even for a carried value not yet set, so each carried path keeps its own
    // column and the cell stays empty.
    for (const Levado &levado : levados_) {
        if (levado.temValor)
            grade_.setCelulaUtf8(coluna, linha_, levado.valor);
        ++coluna;
    }
}

int MontadorAchatado::coluna(const std::string &chave)
{
    if (const auto achada = colunas_.find(chave); achada != colunas_.end())
        return achada->second;
    // The highest column handed out is kMaximoColunasAninhadas itself; with fixas_ 3, 16381 keys
    // fit.
    if (fixas_ + int(chaves_.size()) >= kMaximoColunasAninhadas)
        throw ErroEntrada(QStringLiteral("Os registros de \"%1\" dariam mais de %L2 colunas, mais do que a grade "
                                         "comporta. Escolha como registro um caminho mais interno.")
                              .arg(textoRegistro_)
                              .arg(kMaximoColunasAninhadas));
    const int nova = fixas_ + int(chaves_.size()) + 1;
    colunas_.emplace(chave, nova);
    chaves_.push_back(chave);
    carimbos_.push_back(0);
    // Columns double too, capped one past the limit: a new key at column 6 with 6 columns makes
    // 12.
    if (nova >= grade_.columnCount())
        grade_.setColumnCount(std::min(kMaximoColunasAninhadas + 1, std::max(nova + 1, 2 * grade_.columnCount())));
    return nova;
}

void MontadorAchatado::valor(const std::string &chave, std::string_view texto, std::string_view separador)
{
    const int c = coluna(chave);
    // A key's stamp sits at its column less fixas_ and 1, the order in which it was first seen.
    std::uint32_t &carimbo = carimbos_[std::size_t(c - fixas_ - 1)];
    // Records start at row 2, so a new column's stamp 0 never matches; a stamp equal to linha_
    // means this record already wrote the cell, and "a" then "b" with ", " give "a, b".
    if (carimbo != std::uint32_t(linha_)) {
        carimbo = std::uint32_t(linha_);
        grade_.setCelulaUtf8(c, linha_, texto);
        return;
    }
    juncao_.assign(grade_.celulaUtf8(c, linha_));
    juncao_ += separador;
    juncao_ += texto;
    grade_.setCelulaUtf8(c, linha_, juncao_);
}

void MontadorAchatado::terminarRegistro() { ++registros_; }

void MontadorAchatado::descartarGruposVazios()
{
    // Every prefix of a key ending just before a '/' or an occurrence mark is a group:
    // "end/cidade" makes "end" one.
    std::unordered_set<std::string> grupos;
    for (const std::string &chave : chaves_)
        for (std::size_t i = 0; i < chave.size(); ++i)
            if (chave[i] == '/' || chave[i] == kMarcaIndice)
                grupos.insert(chave.substr(0, i));
    // Walking backwards, erasing entry i shifts only entries already visited, so grid column
    // fixas_+i+1 still matches key i.
    for (int i = int(chaves_.size()) - 1; i >= 0; --i) {
        const std::string &chave = chaves_[std::size_t(i)];
        if (carimbos_[std::size_t(i)] != 0 || chave.empty() || !grupos.count(chave))
            continue;
        grade_.excluirColunas(fixas_ + i + 1);
        chaves_.erase(chaves_.begin() + i);
        carimbos_.erase(carimbos_.begin() + i);
    }
}

QString MontadorAchatado::nomeDaChave(const std::string &chave,
                                      const std::unordered_map<std::string, bool> &repetidos) const
{
    // The empty key is the record's own value, named after the record's last step, or "valor" when
    // the record path has no steps.
    if (chave.empty())
        return passosRegistro_.isEmpty() ? QStringLiteral("valor") : passosRegistro_.last();
    std::string nome;
    for (std::size_t i = 0; i < chave.size(); ++i) {
        if (chave[i] != kMarcaIndice) {
            nome += chave[i];
            continue;
        }
        // The number is written as "[n]" unless it is 1 and its prefix was never repeated: dup
        // with 1 then "/vDup" gives "dup/vDup", or "dup[1]/vDup" once some record had a second
        // dup.
        const std::size_t fim = chave.find(kFimIndice, i);
        const std::string_view numero = std::string_view(chave).substr(i + 1, fim - i - 1);
        if (numero != "1" || repetidos.count(chave.substr(0, i)))
            nome.append("[").append(numero).append("]");
        i = fim;
    }
    return QString::fromStdString(nome);
}

QStringList MontadorAchatado::concluir()
{
    const QString onde =
        arquivos_ > 1 ? QStringLiteral("em nenhum dos arquivos") : QStringLiteral("no arquivo");
    if (registros_ == 0)
        throw ErroEntrada(QStringLiteral("O caminho de registro \"%1\" não ocorre %2.").arg(textoRegistro_, onde));
    for (const Levado &levado : levados_)
        if (!levado.visto)
            throw ErroEntrada(QStringLiteral("O caminho \"%1\", levado para cada registro, não ocorre %2.")
                                  .arg(juntarPassos(levado.passos), onde));

    // An occurrence number stays where some record had a second occurrence.
    std::unordered_map<std::string, bool> repetidos;
    // A prefix counts as repeated when the number after its mark is not exactly 1; comparing the
    // digit and kFimIndice makes 12 count as well as 2.
    for (const std::string &chave : chaves_)
        for (std::size_t i = chave.find(kMarcaIndice); i != std::string::npos; i = chave.find(kMarcaIndice, i + 1))
            if (chave.compare(i + 1, 2, std::string{'1', kFimIndice}) != 0)
                repetidos.emplace(chave.substr(0, i), true);

    // The doubled surplus columns go first, so the deletions of descartarGruposVazios shift only
    // real columns.
    grade_.setColumnCount(fixas_ + int(chaves_.size()) + 1);
    descartarGruposVazios();
    const int colunas = fixas_ + int(chaves_.size());
    // linha_ is the last record's row, so the grid ends right after it.
    grade_.setRowCount(linha_ + 1);
    grade_.setColumnCount(colunas + 1);
    const auto nomear = [this](int coluna, const QString &nome) {
        grade_.setCelula(coluna, 0, nome);
        grade_.setCelula(coluna, 1, nome);
    };
    int coluna = 1;
    if (nomeDoArquivo_)
        nomear(coluna++, QStringLiteral("arquivo"));
    for (const Levado &levado : levados_)
        nomear(coluna++, juntarPassos(levado.passos));
    for (const std::string &chave : chaves_)
        nomear(coluna++, nomeDaChave(chave, repetidos));
    grade_.ajustarAoConteudo();

    QStringList avisos;
    // Counted by omitirRepeticao while reading.
    if (repeticoesOmitidas_ > 0)
        avisos << QStringLiteral("Dentro de um registro, um elemento repetido dá no máximo %L1 colunas numeradas; "
                                 "%L2 repetições além dessas foram deixadas de fora.")
                      .arg(kMaximoRepeticoesAninhadas)
                      .arg(qlonglong(repeticoesOmitidas_));
    return avisos;
}
