#pragma once
// What the template command shares with converter: a stored template found by ID or name,
// and a layout file read into a mapping table.

#include "layout/tabela_mapeamento.h"
#include "templates/template_vo.h"

#include <QString>

// The stored template idOuNome names (EscolherTemplate). Returns 0, else the exit status
// after writing why on standard error: 1 none or several, kStatusServidor the server failed.
int BuscarTemplate(const QString &idOuNome, TTemplateVO &registro);

// The layout file as `layout` writes it or a person edits it; on failure says why on
// standard error and returns false.
bool LerLayoutArquivo(const QString &caminho, TabelaMapeamento &tabela);
