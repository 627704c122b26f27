#pragma once
// Sizes that keep the main window usable at any size: where it opens, the smallest a
// region may become, and how the tables fit their columns.

#include <QList>
#include <QSize>
#include <QStringList>

class QFontMetrics;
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

// How the mapping table's header shows each caption.
struct EncaixeCabecalho {
    QList<bool> duasLinhas; // the caption is broken over two lines
    qreal escalaFonte = 1;  // of the view's font
};

// The mapping table shows all its columns: when the columns' own widths do not fit the
// view they shrink, never below their caption's width, and the last one takes what room
// is left. Where the captions do not fit on one line the narrower ones go on two lines,
// and then the header's font gets smaller; only a view too narrow even for that cuts
// them. The widths the table keeps are not changed (the header's signals are blocked).
// Returns how the captions are to be shown (the caller's model breaks them).
EncaixeCabecalho encaixarColunas(QTableView *grade, const QList<int> &larguras, const QStringList &titulos);

// The caption broken at the space that makes its longer line the shortest.
QString tituloEmDuasLinhas(const QString &titulo, const QFontMetrics &metricas);

} // namespace RegrasLayout
