/*
 * Shows the template table client's rows as a flat, read-only Qt table. The constructor picks the
 * ColunasTemplate columns marked naLista. data maps each view column through that list to the
 * row's value, and the headers come from the columns' labels. Moment columns show as short local
 * date-times built from seconds since the epoch. Call recarregar after the client's rows change,
 * since the model keeps only the column list.
 */
#include "app/modelo_lista_templates.h"

#include "templates/cliente_template.h"
#include "templates/colunas_template.h"

#include <QDateTime>
#include <QLocale>

ModeloListaTemplates::ModeloListaTemplates(ClienteTabelaTemplate &tabela, QObject *parent)
    : QAbstractTableModel(parent), tabela_(tabela)
{
    // Indexes are kept in ColunasTemplate order, so view column 0 is the first column marked for
    // the list.
    const auto colunas = ColunasTemplate();
    for (int i = 0; i < int(colunas.size()); ++i)
        if (colunas[i].naLista)
            colunas_.append(i);
}

int ModeloListaTemplates::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : tabela_.linhas(); }

int ModeloListaTemplates::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(colunas_.size()); }

QVariant ModeloListaTemplates::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid())
        return {};
    // QList::value gives 0 for a view column outside the list.
    const int coluna = colunas_.value(indice.column());
    const QVariant valor = tabela_.valoresDaLinha(indice.row()).value(coluna);
    // The raw value sorts: numbers as numbers, times in order.
    if (papel == Qt::EditRole)
        return valor;
    if (papel != Qt::DisplayRole && papel != Qt::ToolTipRole)
        return {};
    if (ColunasTemplate()[coluna].tipo == TipoColuna::Momento)
        return valor.isNull() ? QString()
                              : QLocale().toString(QDateTime::fromSecsSinceEpoch(valor.toLongLong()), QLocale::ShortFormat);
    return valor.toString();
}

QVariant ModeloListaTemplates::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (papel != Qt::DisplayRole)
        return {};
    if (orientacao == Qt::Vertical)
        return secao + 1;
    return QString::fromUtf8(ColunasTemplate()[colunas_.value(secao)].rotulo);
}

void ModeloListaTemplates::recarregar()
{
    beginResetModel();
    endResetModel();
}
