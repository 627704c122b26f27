#pragma once
// Writing the output of a large reshaped grid using every core: blocks of rows are
// generated and encoded side by side and written in their order.

#include "gerador_saida.h"
#include "texto_saida.h"

#include <QIODevice>

// Writes every line of the grid's output to destino as a text file holds it (see
// GravadorTexto). False on a write error. In the code page, a character that does not
// fit stops the writing and sets foraDaPagina: the caller then writes again as UTF-8.
bool GravarLinhasDaGrade(const ParametrosSaida &parametros, const GridDados &grade, const TabelaMapeamento &config,
                         QIODevice &destino, bool utf8, bool &foraDaPagina);
