#pragma once
// What a stored template asks of a run, read the same way by the window, plandora-lote
// and the server: the output format and options, and the mapping table with the nested
// reading stored after it.

#include "layout/tabela_mapeamento.h"
#include "processamento/gerador_saida.h"
#include "templates/template_vo.h"
#include "templates/texto_registros.h"

#include <QString>

struct OpcoesDoTemplate {
    QString recusa;       // non-empty: the stored options name no item, and this says why
    QString formatoSaida; // the stored output code, upper case ("TEXT", "EXCEL", "SQL", "JSON", "XML")
    ParametrosSaida parametros;
    int itemSeparador = 0; // the items of the window's lists (0: the caption, the default)
    int itemDelimitador = 0;
    QString nomeNoRaiz;      // the root of the output tree
    TabelaMapeamento tabela; // empty when the template stores none
    RegistrosDoTemplate registros;
};

// The separator and delimiter are indexes into the window's lists: a negative one means no
// choice (the default), one that is not a whole number or names no item refuses the
// template. The table name is NomeTabela, else NomeNoRaiz. SQL output without a table
// name is not refused here: a run refuses it (RecusaDosParametros), opening does not.
OpcoesDoTemplate LerOpcoesDoTemplate(const TTemplateVO &modelo);
