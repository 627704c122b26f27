#pragma once
// Putting a file's text, however big, into a memo: in pieces with progress, lines of
// hundreds of thousands of characters shown cut, texts of more than 16 million characters
// shown up to there, colouring only below a size where it stays quick. A memo showing a
// cut text is made read-only.

#include "app/realce_sintaxe.h"

#include <QString>
#include <functional>

class QPlainTextEdit;

// Returns false when some line was cut for display.
bool carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &textoArquivo, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso = {});
