#pragma once
// Shows an ArvoreXml in a QTreeView. The model owns no items: a document of a million
// records opens without a million widgets, and rows are made only as they are shown.

#include "entrada/leitor_xml.h"

#include <QAbstractItemModel>

class ModeloArvoreXml : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ModeloArvoreXml(const ArvoreXml &arvore, QObject *parent = nullptr);

    // The item of an index (-1 for the invalid index, the top level).
    int item(const QModelIndex &indice) const { return indice.isValid() ? int(indice.internalId()) : -1; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The local names of the elements from the root down to the item of index, as a
    // record path takes them.
    QStringList passos(const QModelIndex &index) const;

    // The tree is rebuilt between these two calls; views see it again at the end.
    void iniciarReconstrucao();
    void concluirReconstrucao();

private:
    const ArvoreXml &arvore_;
    bool reconstruindo_ = false;
};
