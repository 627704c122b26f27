#pragma once
// Small grids and mapping tables written as lists, for the processing tests.

#include "layout/config_dados_saida.h"
#include "grade/grid_dados.h"
#include "layout/tabela_mapeamento.h"

#include <QStringList>
#include <vector>

// Rows from grid row 1 (the header), cells from column 1.
inline GridDados gradeDe(const std::vector<QStringList> &linhas)
{
    GridDados grade;
    int colunas = 0;
    for (const QStringList &l : linhas)
        colunas = std::max(colunas, int(l.size()));
    grade.setRowCount(int(linhas.size()) + 1);
    grade.setColumnCount(colunas + 1);
    for (int r = 0; r < int(linhas.size()); ++r)
        for (int c = 0; c < int(linhas[std::size_t(r)].size()); ++c)
            grade.setCelula(c + 1, r + 1, linhas[std::size_t(r)][c]);
    return grade;
}

// The grid's rows from row 1 and columns from 1, as lists.
inline std::vector<QStringList> linhasDe(const GridDados &grade)
{
    std::vector<QStringList> linhas;
    for (int r = 1; r < grade.rowCount(); ++r) {
        QStringList l;
        for (int c = 1; c < grade.columnCount(); ++c)
            l << grade.celula(c, r);
        linhas.push_back(l);
    }
    return linhas;
}

// Mapping rows of up to five cells each: original, desired, sample, mask, output.
inline TabelaMapeamento configDe(const std::vector<QStringList> &linhas)
{
    TabelaMapeamento tabela;
    MontarConfigDadosSaida(tabela, nullptr);
    tabela.setRowCount(int(linhas.size()) + 1);
    for (int r = 0; r < int(linhas.size()); ++r)
        for (int c = 0; c < int(linhas[std::size_t(r)].size()); ++c)
            tabela.setCelula(c, r + 1, linhas[std::size_t(r)][c]);
    return tabela;
}
