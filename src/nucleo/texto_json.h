#pragma once
// Text as a JSON string: the double quote, the backslash and the control characters
// escaped (the short forms where JSON has one, \u00XX for the others), every other byte as
// it is, so UTF-8 stays UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes one byte of text takes once escaped.
constexpr std::size_t kBytesPorByteEscapado = 6;

// Writes texto escaped (without quotes) at destino, which has room for
// kBytesPorByteEscapado bytes per byte of texto; returns where it ended.
char *EscaparTextoJson(char *destino, std::string_view texto);

// Appends texto to saida as a JSON string, in double quotes.
void EscreverTextoJson(std::string &saida, std::string_view texto);
