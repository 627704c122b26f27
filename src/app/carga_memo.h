#pragma once
// Putting a file's text, however big, into a memo: in pieces with progress, lines of
// hundreds of thousands of characters shown cut, texts of more than 16 million characters
// shown up to there, colouring only below a size where it stays quick. A memo showing a
// cut text is made read-only.

#include "app/realce_sintaxe.h"

#include <QString>
#include <functional>
#include <string_view>

class QPlainTextEdit;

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
