#pragma once
// What the template command shares with converter: a stored template found by ID or name,
// and a layout file read into a mapping table.

#include "layout/tabela_mapeamento.h"
#include "templates/template_vo.h"

#include <QString>

// The stored template whose ID is idOuNome, else the only one named so. On failure (server,
// none, several) writes why on standard error and returns false.
bool BuscarTemplate(const QString &idOuNome, TTemplateVO &registro);

// The layout file as `layout` writes it or a person edits it; on failure says why on
// standard error and returns false.
bool LerLayoutArquivo(const QString &caminho, TabelaMapeamento &tabela);
