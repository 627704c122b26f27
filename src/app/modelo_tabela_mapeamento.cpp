/*
 * Puts a TabelaMapeamento in a view, with table row 0 held back as the horizontal header, so view
 * row r is table row r + 1. Every column but ColunaConfig::Original is editable. An edit writes
 * through setCelula and emits both dataChanged and celulaEditada with the table row. Row moves and
 * resets go through this model so attached views stay in step, and definirTitulosExibidos can
 * override the caption of any column.
 */
#include "app/modelo_tabela_mapeamento.h"

#include <QBrush>
#include <QPalette>

ModeloTabelaMapeamento::ModeloTabelaMapeamento(TabelaMapeamento &tabela, QObject *parent)
    : QAbstractTableModel(parent), tabela_(tabela)
{
}

int ModeloTabelaMapeamento::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : tabela_.linhasMapeamento();
}

int ModeloTabelaMapeamento::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : tabela_.columnCount();
}

QVariant ModeloTabelaMapeamento::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid())
        return {};
    if (papel == Qt::DisplayRole || papel == Qt::EditRole)
        return tabela_.celula(indice.column(), indice.row() + 1);
    if (papel == Qt::BackgroundRole && indice.column() == ColunaConfig::Original)
        return QPalette().brush(QPalette::Button);
    return {};
}

QVariant ModeloTabelaMapeamento::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (papel != Qt::DisplayRole)
        return {};
    if (orientacao == Qt::Horizontal)
        return !titulosExibidos_.value(secao).isEmpty() ? titulosExibidos_.value(secao) : tabela_.celula(secao, 0);
    return secao + 1;
}

Qt::ItemFlags ModeloTabelaMapeamento::flags(const QModelIndex &indice) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    if (indice.isValid() && indice.column() != ColunaConfig::Original)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloTabelaMapeamento::setData(const QModelIndex &indice, const QVariant &valor, int papel)
{
    if (!indice.isValid() || papel != Qt::EditRole || indice.column() == ColunaConfig::Original)
        return false;
    tabela_.setCelula(indice.column(), indice.row() + 1, valor.toString());
    emit dataChanged(indice, indice);
    emit celulaEditada(indice.column(), indice.row() + 1);
    return true;
}

void ModeloTabelaMapeamento::recarregar()
{
    beginResetModel();
    endResetModel();
}

void ModeloTabelaMapeamento::moverLinha(int de, int para)
{
    // de and para are table rows counted from 1. Equal or out-of-range values change nothing.
    if (de == para || de < 1 || para < 1 || de > tabela_.linhasMapeamento() || para > tabela_.linhasMapeamento())
        return;
    // Qt counts the destination before the move: one further down when moving down.
    beginMoveRows({}, de - 1, de - 1, {}, para > de ? para : para - 1);
    tabela_.moverLinha(de, para);
    endMoveRows();
}

void ModeloTabelaMapeamento::definirTitulosExibidos(const QStringList &titulos)
{
    if (titulos == titulosExibidos_)
        return;
    titulosExibidos_ = titulos;
    // The guard avoids emitting with a last section of -1 when the table has no columns.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
