#pragma once
// The row under the XML and JSON trees: which path the grid's records come from, the
// fields carried to each record, and the buttons that change them.

#include "entrada/registros_aninhados.h"

#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

class BarraRegistros : public QWidget {
    Q_OBJECT
public:
    explicit BarraRegistros(QWidget *pai);

    void mostrar(const RegistrosAninhados &registros);
    QString texto() const;

    QPushButton *botaoUsar() const { return usar_; }
    QPushButton *botaoLevar() const { return levar_; }
    QPushButton *botaoSimples() const { return simples_; }

    // The tree's context menu: the same three commands.
    void preencherMenu(QMenu &menu) const;

private:
    QLabel *rotulo_;
    QPushButton *usar_, *levar_, *simples_;
};
