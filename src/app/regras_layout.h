#pragma once
// Sizes that keep the main window usable at any size: where it opens, the smallest a
// region may become, and how the tables fit their columns.

#include <QSize>

class QScreen;
class QTableView;

namespace RegrasLayout {

// Narrowest a panel may become when the bar between the panels is dragged.
constexpr int kLarguraMinimaPanel = 240;
// Lowest a memo, grid or table may become when a splitter is dragged.
constexpr int kAlturaMinimaConteudo = 60;
// Widest a column of the input grid gets from fitting its content.
constexpr int kLarguraMaximaColuna = 320;

// Where no window manager maximises the window: 1280×800, or the screen's free area if
// that is smaller.
QSize tamanhoInicial(const QScreen *tela);

// Input grid columns as wide as their content in the first rows (never the whole file,
// which may hold millions of them).
void ajustarColunasAoConteudo(QTableView *grade);

// The mapping table shows all its columns: when the columns' own widths do not fit the
// view they shrink in proportion, and the last one takes what room is left. The widths
// the table keeps are not changed (the header's signals are blocked).
void encaixarColunas(QTableView *grade, const QList<int> &larguras);

} // namespace RegrasLayout
