#pragma once
// The relationships that tie the parts of a workbook together.

#include "xlsx/pacote_zip.h"

#include <QString>
#include <vector>

namespace xlsx {

struct Relacao {
    QString id, tipo;
    QString alvo; // the target as written; resolverAlvo() gives the part it names
    bool externa = false;
};

// The relationships of parte ("" for the package's own); none when it has no
// relationship part.
std::vector<Relacao> lerRelacoes(const PacoteZip &pacote, const QString &parte);

// The part a relationship target names, seen from the part origem: "/xl/a.xml" from the
// root, "worksheets/b.xml" from origem's folder. Throws ErroXls for a target that climbs
// above the package root or is no part name at all.
QString resolverAlvo(const QString &origem, const QString &alvo);

// Whether a relationship type is the given kind ("officeDocument", "worksheet", ...),
// in the transitional or the strict vocabulary.
bool tipoRelacao(const QString &tipo, QLatin1StringView tipoFinal);

} // namespace xlsx
