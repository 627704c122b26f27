#pragma once
// Saving grids as an Excel workbook (97-2003 .xls, or 2007 and later .xlsx).

#include "xls/escritor_xls.h"
#include "grade/grid_dados.h"

#include <QString>
#include <QStringList>
#include <vector>

// Grid rows seen as a sheet: rows primeira to ultima (inclusive) from column 1, after an
// optional repeated row on top (cabecalho > 0). Row 0 and column 0 are the grid's labels.
class FolhaDaGrade : public xls::FonteFolha {
public:
    explicit FolhaDaGrade(const GridDados &grade) : FolhaDaGrade(grade, 1, grade.rowCount() - 1, 0) {}
    FolhaDaGrade(const GridDados &grade, int primeira, int ultima, int cabecalho)
        : grade_(grade), primeira_(primeira), ultima_(ultima), cabecalho_(cabecalho)
    {
    }
    int linhas() const override { return std::max(0, ultima_ - primeira_ + 1) + (cabecalho_ > 0 ? 1 : 0); }
    int colunas() const override { return std::max(0, grade_.columnCount() - 1); }
    std::string_view textoUtf8(int linha, int coluna) const override
    {
        if (cabecalho_ > 0)
            return grade_.celulaUtf8(coluna + 1, linha == 0 ? cabecalho_ : primeira_ + linha - 1);
        return grade_.celulaUtf8(coluna + 1, primeira_ + linha);
    }

private:
    const GridDados &grade_;
    int primeira_, ultima_, cabecalho_;
};

// Writes each source as one sheet: a new workbook when caminho does not exist, or when
// substituir asks for one in its place; otherwise the sheets go after the workbook's own,
// which remain. Throws xls::ErroXls; if any
// sheet is more than the format holds, nothing is written. Returns the sheets' names.
// progresso, if given, is told sheet by sheet and may stop the save (see ProgressoPasta).
QStringList GravarFolhasExcel(const QString &caminho, const std::vector<const xls::FonteFolha *> &folhas,
                              const xls::ProgressoPasta &progresso = {}, bool substituir = false);

// Each grid as one sheet (grid row 1 and column 1 to the sheet's first row and column A).
QStringList GravarGradesExcel(const QString &caminho, const std::vector<const GridDados *> &grades);

// The grid as sheets of at most xls::kMaxLinhas rows each (one sheet when it fits), as
// GravarFolhasExcel writes them; with repetirPrimeira, the grid's row 1 is repeated at
// the top of every sheet after the first. Returns the sheets' names.
QStringList GravarGradeEmFolhas(const QString &caminho, const GridDados &grade, bool repetirPrimeira,
                                const xls::ProgressoPasta &progresso = {}, bool substituir = false);

// The grid as a new .xlsx workbook (replacing caminho once complete), in sheets of at most
// xlsx::kMaxLinhas rows each, split and named as GravarGradeEmFolhas does. Throws
// xls::ErroXls. Returns the sheets' names.
QStringList GravarGradeEmFolhasXlsx(const QString &caminho, const GridDados &grade, bool repetirPrimeira,
                                    const xls::ProgressoPasta &progresso = {});

// Whether a file name asks for an .xlsx workbook.
bool CaminhoXlsx(const QString &caminho);
