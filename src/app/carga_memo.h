#pragma once
// Putting a file's text, however big, into a memo: in pieces with progress, lines of
// hundreds of thousands of characters shown cut, texts of more than 16 million characters
// shown up to there, colouring only below a size where it stays quick. A memo showing a
// cut text is made read-only.

#include "app/realce_sintaxe.h"

#include <QString>
#include <functional>
#include <span>
#include <string_view>

class QPlainTextEdit;

// Returns false when some line was cut for display.
bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &textoArquivo, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso = {});

// The same for a UTF-8 text given as pieces one after another (a character may be split
// between two). Only the part shown is decoded, so a text of hundreds of megabytes costs
// the memo no more than the 16 million characters it shows.
bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, std::span<const std::string_view> pedacosUtf8,
                  EsquemaRealce esquema, const std::function<void(int)> &progresso = {});
bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, std::string_view textoUtf8, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso = {});
