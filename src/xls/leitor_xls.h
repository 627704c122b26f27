#pragma once
// Reads the first sheet (by position) of an Excel 97-2003 workbook, each cell as the
// text the spreadsheet shows for it.

#include "xls/progresso_leitura.h"

#include <QLocale>
#include <QString>
#include <map>
#include <vector>

namespace xls {

struct Mesclagem {
    int primeiraLinha = 0, ultimaLinha = 0, primeiraColuna = 0, ultimaColuna = 0; // from 0, inclusive
};

struct FolhaLida {
    QString nome;
    // The used range ends at the last cell holding a value (a formula with an empty text
    // result included) or at the end of the last merge; formatted empty cells do not count.
    int linhas = 0;              // last used row, counted from 1 (0: empty sheet)
    int colunas = 0;             // last used column, counted from 1 (0: empty sheet)
    std::vector<QString> textos; // linhas * colunas display texts, row by row
    std::vector<Mesclagem> mesclagens;
    // Sizes only within the used range. Widths as the spreadsheet shows them: characters
    // of the default font's digit, cell padding excluded (Excel's default column is 8.43).
    std::map<int, double> alturasLinhas;   // row (from 0) -> height in points, rows with their own height (0: hidden)
    std::map<int, double> largurasColunas; // column (from 0) -> width in characters of the default font (0: hidden)
    double larguraPadraoColunas = 8.43;    // width in characters of columns without their own
    int zoomPorCento = 100;                // the sheet's magnification

    const QString &texto(int linha, int coluna) const { return textos[std::size_t(linha) * colunas + coluna]; }
};

// Throws ErroXls with a Portuguese message for anything it cannot read (not an OLE2 file,
// truncated, encrypted, BIFF5 or older, corrupted records). The display texts are rendered
// with the separators, month and day names of locale; they are not trimmed. Formulas show
// their stored result; booleans in General cells show as words (VERDADEIRO/FALSO for
// Portuguese), errors as "#DIV/0!", "#N/A", ... The first sheet is the first worksheet in
// the workbook's order, hidden or not, whichever sheet was active. progresso, if given, is
// told as the file is read and may stop the reading.
FolhaLida lerPrimeiraFolha(const QString &arquivo, const QLocale &locale, const ProgressoLeitura &progresso = {});

} // namespace xls
