#pragma once
// Whether bytes are plain ASCII, well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF) or neither: the check every text file goes through before it is
// read as UTF-8.

#include <string_view>

enum class ClasseUtf8 {
    Ascii,
    Valido,
    Invalido
};

// Sixteen bytes at a time with the processor's byte shuffles when it has them (nearly
// every x86-64 one), else ClassificarUtf8PorCaractere; both give the same answer.
ClasseUtf8 ClassificarUtf8(std::string_view bytes);
// One character after another.
ClasseUtf8 ClassificarUtf8PorCaractere(std::string_view bytes);
