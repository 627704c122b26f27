#pragma once
// The template list of the template dialog: the table client's rows, showing the columns
// marked for the list, headed by their labels. Read-only; the edit role gives each raw
// value, by which the list sorts.

#include <QAbstractTableModel>
#include <QList>

class ClienteTabelaTemplate;

class ModeloListaTemplates : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloListaTemplates(ClienteTabelaTemplate &tabela, QObject *parent = nullptr);

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

    void recarregar();

private:
    ClienteTabelaTemplate &tabela_;
    QList<int> colunas_; // indexes into ColunasTemplate()
};
