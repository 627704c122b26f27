#pragma once
// Building and editing the mapping table: what its commands do, without a window.

#include "grade/grid_dados.h"
#include "layout/tabela_mapeamento.h"

#include <QString>
#include <string_view>

// The quotes taken off a value they enclose: when its first and last characters are the
// same quote character (' or ") and it has at least two, both go; otherwise the value stays
// as it is (12" keeps its inch mark, a lone quote stays). The same rule serves the samples
// of the mapping table and every cell written to the output.
// (Inline: every cell of every output line goes through it.)
inline std::string_view SemAspasExternas(std::string_view valor)
{
    if (valor.size() >= 2 && (valor.front() == '\'' || valor.front() == '"') && valor.back() == valor.front())
        return valor.substr(1, valor.size() - 2);
    return valor;
}
QString RemoverAspasExternas(const QString &valor);

// Clears the table and writes the captions and widths; for a loaded input (entrada not
// null), one row per input field: its name in columns 0 and 1, the first record's
// value, quotes removed, in column 2.
void MontarConfigDadosSaida(TabelaMapeamento &tabela, const GridDados *entrada);

// A "[NOVO]" row at row 1, above every other.
void InserirLinhaNova(TabelaMapeamento &tabela);

// Column 4 of row linha as editing column 3 leaves it: the constant itself for a
// "[NOVO]" row, else the mask applied to the sample. Throws ErroFormatacao.
QString SaidaDaLinha(const TabelaMapeamento &tabela, int linha);
