#pragma once
// What kind of mask a text is; decided by the first of these tests that matches.

#include <QStringView>

enum class TipoMascara {
    Maiusculas, // exactly ">"
    Minusculas, // exactly "<"
    Data,       // contains "yy", "dd" or "mm" (lower case)
    Vazia,      // empty or only characters up to the space
    Numero,     // contains "[" and "]"
    Edicao,     // anything else
};

TipoMascara ClassificarMascara(QStringView mascara);
