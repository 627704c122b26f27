#pragma once
// Saving grids as an Excel 97-2003 workbook.

#include "escritor_xls.h"
#include "grid_dados.h"

#include <QString>
#include <vector>

// A grid seen as a sheet: its cells from row 1 and column 1 (row 0 and column 0 are
// the grid's labels).
class FolhaDaGrade : public xls::FonteFolha {
public:
    explicit FolhaDaGrade(const GridDados &grade) : grade_(grade) {}
    int linhas() const override { return std::max(0, grade_.rowCount() - 1); }
    int colunas() const override { return std::max(0, grade_.columnCount() - 1); }
    std::string_view textoUtf8(int linha, int coluna) const override { return grade_.celulaUtf8(coluna + 1, linha + 1); }

private:
    const GridDados &grade_;
};

// Writes each grid as one sheet (grid row 1 and column 1 to the sheet's first row and
// column A; the label row and column are not written; every cell as text). A new
// workbook when caminho does not exist; otherwise the sheets go after the workbook's own,
// which remain. Throws xls::ErroXls; if any grid is more than the format can hold,
// nothing is written.
void GravarGradesExcel(const QString &caminho, const std::vector<const GridDados *> &grades);
