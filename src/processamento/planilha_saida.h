#pragma once
// Saving grids as an Excel 97-2003 workbook.

#include "grid_dados.h"

#include <QString>
#include <vector>

// Writes each grid as one sheet (grid row 1 and column 1 to the sheet's first row and
// column A; the label row and column are not written; every cell as text). A new
// workbook when caminho does not exist; otherwise the sheets go after the workbook's own,
// which remain. Throws xls::ErroXls; a grid the format cannot hold writes nothing.
void GravarGradesExcel(const QString &caminho, const std::vector<const GridDados *> &grades);
