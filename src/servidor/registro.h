#pragma once
// The server's log: one line per event on standard error, prefixed with the UTC time.

#include <QString>

void Registrar(const QString &linha);
