#pragma once
#include "grade/grid_dados.h"

#include <cstdio>
#include <optional>
#include <string_view>

// Writes rows 1 to RowCount-1 of grade as JSON Lines: one array of strings per row,
// columns 1 to ColumnCount-1, empty trailing cells included. Returns false on a write error.
bool EscreverJsonLinhas(const GridDados &grade, std::FILE *saida);

// Writes what EscreverJsonLinhas writes for the grid that loading the delimited text texto
// (UTF-8, as LerArquivoTexto gives it) would fill, straight from the text and on every
// core. nullopt, with nothing written, when the load would refuse the text (the grid load
// then tells why); otherwise false on a write error.
std::optional<bool> EscreverTextoComoJsonLinhas(std::string_view texto, std::FILE *saida);
