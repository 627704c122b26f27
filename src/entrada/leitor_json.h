#pragma once
// JSON as input: the records of a document in the grid.
//
// Fields: the members of a root object, or of the first element of a root array; an
// array of other values gets one field named after the kind of its first element
// ("JSONString", "JSONNumber", "JSONTrue", "JSONFalse", "JSONNull", "JSONArray"). A name
// equal to an earlier one but for letter case adds no field. Records: the root object
// itself, or every element of the root array. Cells: strings with their escapes
// resolved, numbers as written, True and False, null as an empty cell, objects and
// arrays as compact JSON text. Row 0 and row 1 hold the names, records from row 2.

#include "grade/grid_dados.h"
#include "entrada/leitura_texto.h"
#include "entrada/texto_delimitado.h"

#include <QString>
#include <QStringList>

// "O arquivo JSON não contém registros."
QString MensagemJsonSemRegistros();

// Fills grade from the JSON text (the grid shares the text's bytes). Returns notices for
// the user: no records at all, members left out because they have no field. Text that
// is not JSON throws ErroEntrada with the reason, its line and column, and leaves the
// grid with no fields and no records.
QStringList CopiaJsonParaGrid(GridDados &grade, const TextoArquivo &texto, const FuncaoProgresso &progresso = {});
