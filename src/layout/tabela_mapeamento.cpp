/*
 * Keeps the mapping grid as rows of column texts, plus one width per column, with every count held
 * at zero or more. A change of column count resizes every row and the widths together, so each row
 * always has columnCount() cells. Reads and writes outside the counts are dropped, and row edits
 * move whole rows.
 */
#include "layout/tabela_mapeamento.h"

#include <algorithm>

// Widths start at kLarguraPadrao for the default column count; there are no rows until setRowCount
// is called.
TabelaMapeamento::TabelaMapeamento() : larguras_(std::size_t(colunas_), kLarguraPadrao) {}

void TabelaMapeamento::setRowCount(int linhas)
{
    // Added rows get one empty text per column, and a negative count empties the grid.
    celulas_.resize(std::size_t(std::max(0, linhas)), std::vector<QString>(std::size_t(colunas_)));
}

void TabelaMapeamento::setColumnCount(int colunas)
{
    colunas_ = std::max(0, colunas);
    for (auto &linha : celulas_)
        linha.resize(std::size_t(colunas_));
    larguras_.resize(std::size_t(colunas_), kLarguraPadrao);
}

QString TabelaMapeamento::celula(int coluna, int linha) const
{
    if (coluna < 0 || coluna >= colunas_ || linha < 0 || linha >= rowCount())
        return {};
    return celulas_[std::size_t(linha)][std::size_t(coluna)];
}

void TabelaMapeamento::setCelula(int coluna, int linha, const QString &texto)
{
    if (coluna < 0 || coluna >= colunas_ || linha < 0 || linha >= rowCount())
        return;
    celulas_[std::size_t(linha)][std::size_t(coluna)] = texto;
}

double TabelaMapeamento::largura(int coluna) const
{
    return coluna >= 0 && coluna < colunas_ ? larguras_[std::size_t(coluna)] : kLarguraPadrao;
}

void TabelaMapeamento::setLargura(int coluna, double largura)
{
    if (coluna >= 0 && coluna < colunas_)
        larguras_[std::size_t(coluna)] = largura;
}

void TabelaMapeamento::limparCelulas()
{
    for (auto &linha : celulas_)
        std::fill(linha.begin(), linha.end(), QString());
}

void TabelaMapeamento::inserirLinha(int linha)
{
    // A position out of range inserts at the top or appends at the end.
    linha = std::clamp(linha, 0, rowCount());
    celulas_.insert(celulas_.begin() + linha, std::vector<QString>(std::size_t(colunas_)));
}

void TabelaMapeamento::excluirLinha(int linha)
{
    if (linha >= 0 && linha < rowCount())
        celulas_.erase(celulas_.begin() + linha);
}

void TabelaMapeamento::moverLinha(int de, int para)
{
    if (de < 0 || de >= rowCount() || para < 0 || para >= rowCount() || de == para)
        return;
    // Rotation moves one row and shifts the rows between by one; e.g. de 1 and para 3 put rows 2
    // and 3 at 1 and 2, and the old row 1 at 3.
    if (de < para)
        std::rotate(celulas_.begin() + de, celulas_.begin() + de + 1, celulas_.begin() + para + 1);
    else
        std::rotate(celulas_.begin() + para, celulas_.begin() + de, celulas_.begin() + de + 1);
}
