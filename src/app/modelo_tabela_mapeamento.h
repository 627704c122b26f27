#pragma once
// The mapping table shown and edited in a view: one view row per mapping row, the
// caption row as the header, column 0 read-only (the input field's name).

#include "layout/tabela_mapeamento.h"

#include <QAbstractTableModel>
#include <QStringList>

class ModeloTabelaMapeamento : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloTabelaMapeamento(TabelaMapeamento &tabela, QObject *parent = nullptr);

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    bool setData(const QModelIndex &indice, const QVariant &valor, int papel) override;

    // After the table changed behind the model's back.
    void recarregar();
    // Moves mapping row de (from 1) to position para (from 1).
    void moverLinha(int de, int para);
    // What the header shows in place of each caption (a caption broken over two lines for
    // a narrow view); an empty text shows the caption as the table has it.
    void definirTitulosExibidos(const QStringList &titulos);

signals:
    // The user finished editing cell (coluna, linha) of the table (linha from 1).
    void celulaEditada(int coluna, int linha);

private:
    TabelaMapeamento &tabela_;
    QStringList titulosExibidos_;
};
