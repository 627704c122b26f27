#pragma once
// Putting a file's text, however big, into a memo: in pieces with progress, lines of
// hundreds of thousands of characters shown cut, texts of more than 16 million characters
// shown up to there, colouring only below a size where it stays quick. A memo showing a
// cut text is made read-only. The window shows a text longer than that in a viewer in
// the memo's place instead (mostrarTexto).

#include "app/realce_sintaxe.h"
#include "app/visor_texto.h"

#include <QString>
#include <functional>
#include <string_view>

class QPlainTextEdit;
class TextoArquivo;

// Laying out one line costs time and memory in proportion to its length: a line of
// tens of megabytes would freeze the window. Such lines are shown cut, followed by the
// note; the grid and the file keep every character.
constexpr qsizetype kLinhaMaximaExibida = 100000;
QString notaLinhaCortada(qsizetype caracteres);

// Returns false when some line was cut for display.
bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &textoArquivo, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso = {});

// A UTF-8 text read a piece at a time, for one that is not in memory whole: proximo()
// gives the next piece (an empty one at the end; a character may be split between two),
// unidades the length of the whole text in UTF-16 units (its QString's size).
struct PedacosUtf8 {
    std::function<std::string_view()> proximo;
    std::size_t unidades = 0;
};

// The same for UTF-8 text. Only the part shown is decoded, so a text of hundreds of
// megabytes costs the memo no more than the 16 million characters it shows.
bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const PedacosUtf8 &texto, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso = {});
bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, std::string_view textoUtf8, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso = {});

// Shows texto, of unidades UTF-16 units, in the memo when the memo shows it whole, and
// otherwise whole in the viewer, put in the memo's place (the memo emptied, read-only and
// hidden; the blocks must then stay readable until limparTexto or the next text). Returns
// whether the memo shows the text whole and editable.
bool mostrarTexto(QPlainTextEdit *memo, VisorTexto *visor, RealceSintaxe *realce, const BlocosTexto &texto,
                  std::size_t unidades, EsquemaRealce esquema, const std::function<void(int)> &progresso = {});
// The same for a file's text, which the viewer keeps (the bytes are shared, not copied).
bool mostrarTexto(QPlainTextEdit *memo, VisorTexto *visor, RealceSintaxe *realce, const TextoArquivo &texto,
                  EsquemaRealce esquema, const std::function<void(int)> &progresso = {});
// Empties both and shows the memo, editable.
void limparTexto(QPlainTextEdit *memo, VisorTexto *visor);
