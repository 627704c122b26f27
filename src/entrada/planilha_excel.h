#pragma once
#include "grade/grid_dados.h"

#include <QLocale>
#include <QString>
#include <functional>

// Imports the first sheet of the Excel workbook at caminho (97-2003 .xls or 2007 and
// later .xlsx, told apart by the file's first bytes) into grade, sheet cell
// A1 into grid cell (1, 1), each cell as the text the spreadsheet shows, trimmed; merged
// ranges, row heights and column widths (scaled by the sheet's zoom) go to the grid's
// look. Delimited text (.csv, .txt) is refused. Throws ErroEntrada. progresso, if given,
// is told in thousandths as the file is read and the grid filled, and may stop the load by
// throwing (the grid is then left half-filled: load into a grid of its own).
void CarregarPlanilhaExcel(GridDados &grade, const QString &caminho, const QLocale &locale = QLocale(),
                           const std::function<void(int porMil)> &progresso = {});
