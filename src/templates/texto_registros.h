#pragma once
// The record path and carried fields of a nested XML or JSON reading, stored after the
// mapping table in a template's grid text: one line "#registro=PATH" and one
// "#levar=PATH" per carried field, each path percent-encoded but for "/" and "@". A
// reader of the grid text stops at the first line that is no count, width or cell, so
// clients that know nothing of these lines never see them.

#include <QString>
#include <QStringList>

struct RegistrosDoTemplate {
    QString registro; // empty: the flat reading
    QStringList levar;
};

// The lines for registros (nothing when no record path is set), each ended by CR LF.
QString EscreverRegistrosNoTexto(const RegistrosDoTemplate &registros);

// The record path and carried fields stored in texto, a template's grid text.
RegistrosDoTemplate LerRegistrosDoTexto(const QString &texto);
