#pragma once
// The user's documents folder, where the program writes its output and staging files.

#include <QString>

// PLANDORA_DOCUMENTOS when set; else the documents folder of the desktop; else the home
// folder. The folder is not created.
QString PastaDocumentos();

// PastaDocumentos() joined with nome.
QString CaminhoNosDocumentos(const QString &nome);
