#pragma once
// The text form of the mapping table, as templates store it: counts, column widths and
// every non-empty cell, one per line, each line ended by CR LF.

#include "layout/tabela_mapeamento.h"

#include <QString>

QString EscreverTextoGrade(const TabelaMapeamento &tabela);

// Fills tabela (cleared first) from texto. Reading stops quietly at the first line that
// is not a count, a width or a cell, as the stored form has always been read.
void LerTextoGrade(const QString &texto, TabelaMapeamento &tabela);
