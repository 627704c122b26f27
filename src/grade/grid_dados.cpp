/*
 * Stores the grid's texts column by column. Each Coluna holds a byte buffer, one packed 64-bit
 * reference per written row (0 for an empty cell) and a count of dead bytes. gravar appends into
 * the buffer and definirRef swaps in the reference, letting descartar count the old text as dead
 * until compactarSeVale rewrites the column. setCelulaDoTexto may instead point a cell into one
 * shared adopted text, which refsAoTextoAdotado_ keeps alive until it drops to zero. Row 0 holds
 * column letters that escreverRotulos rewrites after each change of row or column count, while
 * column 0 shows row numbers made on read, overridden per row by coluna0Escrita_.
 */
#include "grade/grid_dados.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
// A reference packs the text's offset (39 bits), its length (24 bits) and, in the top
// bit, whether it points into the adopted text rather than the column's own buffer.
// Texts of kLongo bytes or more are never adopted; in a column buffer they keep their
// length in 8 bytes before them.
constexpr uint64_t kMascaraTamanho = (uint64_t(1) << 24) - 1;
// kMascaraTamanho is 16,777,215. A length field holding exactly that value marks a long text, so a
// length stored inline is at most 16,777,214 bytes.
constexpr uint64_t kLongo = kMascaraTamanho;
constexpr uint64_t kAdotado = uint64_t(1) << 63;
// This is 2^39 bytes, the most an offset can address in its 39 bits.
constexpr uint64_t kLimiteOffset = uint64_t(1) << 39;
// Compaction waits for at least 1 MiB of dead bytes.
constexpr std::size_t kMinimoParaCompactar = 1 << 20;

bool dentro(int indice, int limite) { return indice >= 0 && indice < limite; }
// The adopted flag is cleared before shifting, so bits 24 to 62 give the offset.
uint64_t offsetDe(uint64_t ref) { return (ref & ~kAdotado) >> 24; }
} // namespace

GridDados::GridDados() = default;

std::string GridDados::letrasDaColuna(int coluna)
{
    // Example: column 1 is "A", 26 is "Z", 27 is "AA" and 53 is "BA"; column 0 and below get an
    // empty label.
    const int k = coluna - 1;
    if (k < 0)
        return {};
    if (k < 26)
        return std::string(1, char('A' + k));
    return std::string{char(64 + k / 26), char(65 + k % 26)};
}

std::string_view GridDados::texto(const Coluna &coluna, uint64_t ref) const
{
    if (ref == 0)
        return {};
    const uint64_t tamanho = ref & kMascaraTamanho;
    const uint64_t inicio = offsetDe(ref);
    if (ref & kAdotado)
        return {textoAdotado_->data() + inicio, std::size_t(tamanho)};
    if (tamanho != kLongo)
        return {coluna.dados.data() + inicio, std::size_t(tamanho)};
    // A long text reads its real length from the 8 bytes stored before it.
    uint64_t longo = 0;
    std::memcpy(&longo, coluna.dados.data() + inicio, sizeof longo);
    return {coluna.dados.data() + inicio + sizeof longo, std::size_t(longo)};
}

void GridDados::descartar(Coluna &coluna, int linha)
{
    // Rows past refs were never written and hold nothing to release.
    if (std::size_t(linha) >= coluna.refs.size())
        return;
    uint64_t &ref = coluna.refs[std::size_t(linha)];
    if (ref & kAdotado) {
        if (--refsAoTextoAdotado_ == 0)
            textoAdotado_.reset();
    } else if (ref != 0) {
        const std::size_t tamanho = texto(coluna, ref).size();
        // Bytes in the column's own buffer stay in place and are only counted as dead, including
        // the 8-byte prefix of a long text.
        coluna.lixo += tamanho + ((ref & kMascaraTamanho) == kLongo ? sizeof(uint64_t) : 0);
    }
    ref = 0;
}

// Replaces the reference of a cell; the old text is let go only now, so the new one may
// have been read from it.
void GridDados::definirRef(Coluna &coluna, int linha, uint64_t ref)
{
    descartar(coluna, linha);
    // An empty value never lengthens refs, so unwritten rows cost nothing.
    if (ref == 0)
        return;
    if (std::size_t(linha) >= coluna.refs.size())
        coluna.refs.resize(std::size_t(linha) + 1);
    coluna.refs[std::size_t(linha)] = ref;
}

void GridDados::gravar(Coluna &coluna, int linha, std::string_view valor)
{
    // A text taken from this very column would move under our feet when it grows.
    if (!valor.empty() && valor.data() >= coluna.dados.data()
        && valor.data() < coluna.dados.data() + coluna.dados.size()) {
        const std::string copia(valor);
        gravar(coluna, linha, copia);
        return;
    }
    uint64_t ref = 0;
    if (!valor.empty()) {
        const uint64_t inicio = coluna.dados.size();
        // The offset must fit its 39 bits. A full column throws std::length_error, and the cell
        // keeps its old text.
        if (inicio >= kLimiteOffset)
            throw std::length_error("coluna da grade excede 512 GB");
        // Example: a 10-byte value appended when the buffer holds 100 bytes gets the reference 100
        // << 24 | 10. Values of kLongo bytes or more store an 8-byte length first and put kLongo
        // in the length field.
        if (valor.size() < kLongo) {
            coluna.dados.append(valor);
            ref = inicio << 24 | uint64_t(valor.size());
        } else {
            const uint64_t longo = valor.size();
            coluna.dados.append(reinterpret_cast<const char *>(&longo), sizeof longo);
            coluna.dados.append(valor);
            ref = inicio << 24 | kLongo;
        }
    }
    definirRef(coluna, linha, ref);
    compactarSeVale(coluna);
}

void GridDados::compactarSeVale(Coluna &coluna)
{
    // Example: with 3 MiB in the buffer, 1.5 MiB of dead bytes triggers compaction and 1.4 MiB
    // does not.
    if (coluna.lixo < kMinimoParaCompactar || coluna.lixo * 2 < coluna.dados.size())
        return;
    // Live texts from the column's own buffer are copied in row order into a fresh column, and
    // adopted references move over unchanged, so refsAoTextoAdotado_ stays right. nova's rows
    // start at 0, so writing them adds no dead bytes.
    Coluna nova;
    nova.refs.assign(coluna.refs.size(), 0);
    nova.dados.reserve(coluna.dados.size() - coluna.lixo);
    for (std::size_t i = 0; i < coluna.refs.size(); ++i) {
        const uint64_t ref = coluna.refs[i];
        if (ref & kAdotado)
            nova.refs[i] = ref;
        else if (ref != 0)
            gravar(nova, int(i), texto(coluna, ref));
    }
    coluna = std::move(nova);
}

void GridDados::esquecerColunas(std::size_t de, std::size_t ate)
{
    // Every row is released before the columns are dropped, so adopted references are counted
    // down.
    for (std::size_t c = de; c < ate && c < colunas_.size(); ++c)
        for (std::size_t r = 0; r < colunas_[c].refs.size(); ++r)
            descartar(colunas_[c], int(r));
}

void GridDados::adotarTexto(std::shared_ptr<const std::string> texto)
{
    // While any cell refers to the current adopted text, the new one is ignored.
    if (refsAoTextoAdotado_ == 0)
        textoAdotado_ = std::move(texto);
}

void GridDados::setCelulaDoTexto(int coluna, int linha, std::string_view trecho)
{
    // A cell becomes an adopted reference only when it is in the body (column and row 1 and up)
    // and its piece is non-empty, shorter than kLongo, wholly inside the adopted text and at an
    // offset under 2^39.
    const bool adotavel = textoAdotado_ && coluna >= 1 && linha >= 1 && !trecho.empty() && trecho.size() < kLongo
                          && trecho.data() >= textoAdotado_->data()
                          && trecho.data() + trecho.size() <= textoAdotado_->data() + textoAdotado_->size()
                          && uint64_t(trecho.data() - textoAdotado_->data()) < kLimiteOffset;
    if (!adotavel || !dentro(coluna, columnCount()) || !dentro(linha, linhas_)) {
        // Anything else is copied by setCelulaUtf8, which also ignores cells outside the grid.
        setCelulaUtf8(coluna, linha, trecho);
        return;
    }
    ++refsAoTextoAdotado_; // before the old text is let go: it may be the last piece
    definirRef(colunas_[std::size_t(coluna)], linha,
               kAdotado | uint64_t(trecho.data() - textoAdotado_->data()) << 24 | uint64_t(trecho.size()));
}

void GridDados::escreverRotulos()
{
    // Each rewrite drops any edits to column 0 and clears the hidden-numbers flag set by
    // limparTudo.
    coluna0Escrita_.clear();
    coluna0Apagada_ = false;
    if (linhas_ == 0)
        return;
    // Column 0 gets an empty label, since letrasDaColuna(0) is empty.
    for (int c = 0; c < columnCount(); ++c)
        gravar(colunas_[std::size_t(c)], 0, letrasDaColuna(c));
}

void GridDados::setRowCount(int linhas)
{
    linhas = std::max(0, linhas);
    for (Coluna &coluna : colunas_) {
        // Rows past the last one written cost nothing: refs grows only when written.
        for (std::size_t r = std::size_t(linhas); r < coluna.refs.size(); ++r)
            descartar(coluna, int(r));
        if (coluna.refs.size() > std::size_t(linhas))
            coluna.refs.resize(std::size_t(linhas));
    }
    linhas_ = linhas;
    escreverRotulos();
}

void GridDados::setColumnCount(int colunas)
{
    colunas = std::max(0, colunas);
    esquecerColunas(std::size_t(colunas), colunas_.size());
    colunas_.resize(std::size_t(colunas));
    escreverRotulos();
}

void GridDados::usarRotulosA1() { escreverRotulos(); }

std::string_view GridDados::celulaUtf8(int coluna, int linha) const
{
    if (!dentro(coluna, columnCount()) || !dentro(linha, linhas_))
        return {};
    if (coluna == 0) {
        const auto escrita = coluna0Escrita_.find(linha);
        if (escrita != coluna0Escrita_.end())
            return escrita->second;
        if (coluna0Apagada_ || linha == 0)
            return {};
        // The number is kept in rotuloLinha_, so the view returned for column 0 lasts only until
        // the next such read.
        rotuloLinha_ = std::to_string(linha);
        return rotuloLinha_;
    }
    const Coluna &c = colunas_[std::size_t(coluna)];
    return std::size_t(linha) < c.refs.size() ? texto(c, c.refs[std::size_t(linha)]) : std::string_view();
}

QString GridDados::celula(int coluna, int linha) const
{
    const std::string_view t = celulaUtf8(coluna, linha);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

void GridDados::setCelulaUtf8(int coluna, int linha, std::string_view valor)
{
    if (!dentro(coluna, columnCount()) || !dentro(linha, linhas_))
        return;
    if (coluna == 0) {
        // Edits to column 0, row 0 included, go into coluna0Escrita_ rather than into a buffer.
        coluna0Escrita_[linha] = std::string(valor);
        return;
    }
    gravar(colunas_[std::size_t(coluna)], linha, valor);
}

void GridDados::setCelula(int coluna, int linha, const QString &valor)
{
    const QByteArray utf8 = valor.toUtf8();
    setCelulaUtf8(coluna, linha, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void GridDados::limparCelulasNaoFixas()
{
    for (std::size_t c = 1; c < colunas_.size(); ++c) {
        Coluna &coluna = colunas_[c];
        // Row 0's letter is copied out before the column is replaced.
        const std::string guardado(texto(coluna, coluna.refs.empty() ? 0 : coluna.refs[0]));
        // Releasing rows 1 and up counts down adopted references; the fresh column then sheds
        // every dead byte.
        for (std::size_t r = 1; r < coluna.refs.size(); ++r)
            descartar(coluna, int(r));
        Coluna limpa;
        if (linhas_ > 0)
            gravar(limpa, 0, guardado);
        coluna = std::move(limpa);
    }
    for (auto it = coluna0Escrita_.begin(); it != coluna0Escrita_.end();)
        it = it->first >= 1 ? coluna0Escrita_.erase(it) : std::next(it);
    aparencia_ = {};
}

void GridDados::limparTudo()
{
    for (Coluna &coluna : colunas_) {
        coluna.dados.clear();
        coluna.lixo = 0;
        coluna.refs.clear();
    }
    coluna0Escrita_.clear();
    // Row numbers stay hidden until the next escreverRotulos. The row and column counts are left
    // as they are, and row 0's letters are gone too.
    coluna0Apagada_ = true;
    aparencia_ = {};
    textoAdotado_.reset();
    refsAoTextoAdotado_ = 0;
}

void GridDados::inserirLinhas(int linha, int quantas)
{
    linha = std::clamp(linha, 0, linhas_);
    quantas = std::max(0, quantas);
    for (Coluna &coluna : colunas_)
        if (std::size_t(linha) < coluna.refs.size())
            coluna.refs.insert(coluna.refs.begin() + linha, std::size_t(quantas), 0);
    linhas_ += quantas;
    escreverRotulos();
}

void GridDados::excluirLinhas(int linha, int quantas)
{
    if (!dentro(linha, linhas_))
        return;
    quantas = std::clamp(quantas, 0, linhas_ - linha);
    for (Coluna &coluna : colunas_) {
        for (int r = linha; r < linha + quantas; ++r)
            descartar(coluna, r);
        // Released rows are erased only as far as refs reaches.
        const std::size_t inicio = std::min(coluna.refs.size(), std::size_t(linha));
        const std::size_t fim = std::min(coluna.refs.size(), std::size_t(linha + quantas));
        coluna.refs.erase(coluna.refs.begin() + long(inicio), coluna.refs.begin() + long(fim));
    }
    linhas_ -= quantas;
    escreverRotulos();
}

void GridDados::moverLinha(int de, int para)
{
    if (!dentro(de, linhas_) || !dentro(para, linhas_) || de == para)
        return;
    for (Coluna &coluna : colunas_) {
        // refs is first extended over both rows so the rotation stays in range. Example: de 2 and
        // para 5 puts row 2 at 5 and moves rows 3 to 5 up by one.
        if (coluna.refs.size() <= std::size_t(std::max(de, para)))
            coluna.refs.resize(std::size_t(std::max(de, para)) + 1);
        auto inicio = coluna.refs.begin();
        if (de < para)
            std::rotate(inicio + de, inicio + de + 1, inicio + para + 1);
        else
            std::rotate(inicio + para, inicio + de, inicio + de + 1);
    }
}

void GridDados::inserirColunas(int coluna, int quantas)
{
    coluna = std::clamp(coluna, 0, columnCount());
    quantas = std::max(0, quantas);
    // The new columns start empty, and escreverRotulos then relabels every column by its position.
    colunas_.insert(colunas_.begin() + coluna, std::size_t(quantas), Coluna{});
    escreverRotulos();
}

void GridDados::excluirColunas(int coluna, int quantas)
{
    if (!dentro(coluna, columnCount()))
        return;
    quantas = std::clamp(quantas, 0, columnCount() - coluna);
    esquecerColunas(std::size_t(coluna), std::size_t(coluna + quantas));
    colunas_.erase(colunas_.begin() + coluna, colunas_.begin() + coluna + quantas);
    escreverRotulos();
}

void GridDados::moverColuna(int de, int para)
{
    if (!dentro(de, columnCount()) || !dentro(para, columnCount()) || de == para)
        return;
    // Row labels are not rewritten here, so each column's letter in row 0 moves with it.
    auto inicio = colunas_.begin();
    if (de < para)
        std::rotate(inicio + de, inicio + de + 1, inicio + para + 1);
    else
        std::rotate(inicio + para, inicio + de, inicio + de + 1);
}

void GridDados::reservarBytes(int coluna, std::size_t bytes)
{
    if (dentro(coluna, columnCount()))
        colunas_[std::size_t(coluna)].dados.reserve(bytes);
}

void GridDados::ajustarAoConteudo()
{
    for (Coluna &coluna : colunas_) {
        coluna.dados.shrink_to_fit();
        coluna.refs.shrink_to_fit();
    }
}

void GridDados::reservarLinhas(int linhas)
{
    // Column 0 stores no row labels.
    for (std::size_t c = 1; c < colunas_.size(); ++c)
        colunas_[c].refs.reserve(std::size_t(std::max(0, linhas)));
}
