#pragma once
// Shows an ArvoreJson in a QTreeView. Children are read from the document only when a
// view asks for them (an item is expanded), and item texts when they are shown, so a
// large document opens at once and holds no item it has not shown.

#include "entrada/arvore_json.h"

#include <QAbstractItemModel>
#include <QCache>
#include <memory>

class ModeloArvoreJson : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ModeloArvoreJson(QObject *parent = nullptr);
    ~ModeloArvoreJson() override;

    // Replaces the document shown; an empty tree shows no items.
    void definirArvore(std::shared_ptr<const ArvoreJson> arvore);
    const ArvoreJson &arvore() const { return *arvore_; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The member names from the document down to index (elements of arrays add none), as
    // a record path takes them.
    QStringList passos(const QModelIndex &index) const;

private:
    // The children of one item, read when first asked for. An index points at the group
    // that holds it; its row is its place there.
    struct Grupo;
    Grupo *grupoDe(const QModelIndex &index) const;
    Grupo *grupoQueContem(const QModelIndex &index) const;
    const ArvoreJson::No &noDe(const QModelIndex &index) const;

    std::shared_ptr<const ArvoreJson> arvore_;
    std::unique_ptr<Grupo> raiz_;
    mutable QCache<QPair<const void *, int>, QString> textos_{20000};
};
