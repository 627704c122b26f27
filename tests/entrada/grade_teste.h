#pragma once
// The cells of a grid as the reader tests compare them.
#include "grade/grid_dados.h"

#include <QList>
#include <QStringList>

using Linhas = QList<QStringList>;

// The cells of rows 1.. and columns 1.. of the grid.
inline Linhas conteudo(const GridDados &g)
{
    Linhas linhas;
    for (int r = 1; r < g.rowCount(); ++r) {
        QStringList campos;
        for (int c = 1; c < g.columnCount(); ++c)
            campos << g.celula(c, r);
        linhas << campos;
    }
    return linhas;
}
