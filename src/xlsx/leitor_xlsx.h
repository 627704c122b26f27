#pragma once
// Reads the first worksheet of an Excel 2007 and later workbook (.xlsx), each cell as the
// text the spreadsheet shows for it, in the shape the .xls reader gives.

#include "xls/leitor_xls.h"

namespace xlsx {

// The same rules as xls::lerPrimeiraFolha(): the first worksheet in the workbook's
// order, display texts through the workbook's number formats with the locale's
// separators and names, stored results of formulas, booleans as words in General cells,
// errors as written. Parts are read as streams. Throws xls::ErroXls with a Portuguese
// message for a damaged or hostile file (zip bombs, targets outside the package,
// missing parts, malformed XML, DTDs, sheets too large for the grid). progresso, if given,
// is told as the shared strings and the sheet are expanded and may stop the reading.
xls::FolhaLida lerPrimeiraFolha(const QString &arquivo, const QLocale &locale,
                                const xls::ProgressoLeitura &progresso = {});

} // namespace xlsx
