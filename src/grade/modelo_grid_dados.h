#pragma once
// Shows a GridDados in a QTableView: rows and columns from 1 are the table, row 0 and
// column 0 (the grid's labels) are the headers. The model owns no cells.

#include "grade/grid_dados.h"

#include <QAbstractTableModel>

// A text as a view should show it: a view lays out what it is given, and a text of
// megabytes would freeze it, so past 4 KB only the start is shown, followed by "…".
QString TextoExibido(std::string_view texto);

class ModeloGridDados : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloGridDados(GridDados &grade, QObject *parent = nullptr);

    GridDados &grade() { return grade_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Display updates are suspended while the grid is filled and resumed once at the
    // end, so a load redraws the view once. Calls nest.
    void suspenderAtualizacao();
    void retomarAtualizacao();

signals:
    // The grid's look (spans, heights, widths) may have changed: views apply it again.
    void aparenciaAlterada();

private:
    GridDados &grade_;
    int suspensoes_ = 0;
};

// Suspends a model's display updates for the life of a scope, errors included.
class AtualizacaoSuspensa {
public:
    explicit AtualizacaoSuspensa(ModeloGridDados &modelo) : modelo_(modelo) { modelo_.suspenderAtualizacao(); }
    ~AtualizacaoSuspensa() { modelo_.retomarAtualizacao(); }
    AtualizacaoSuspensa(const AtualizacaoSuspensa &) = delete;
    AtualizacaoSuspensa &operator=(const AtualizacaoSuspensa &) = delete;

private:
    ModeloGridDados &modelo_;
};
