#pragma once
#include "grade/grid_dados.h"

#include <cstdio>

// Writes rows 1 to RowCount-1 of grade as JSON Lines: one array of strings per row,
// columns 1 to ColumnCount-1, empty trailing cells included. Returns false on a write error.
bool EscreverJsonLinhas(const GridDados &grade, std::FILE *saida);
