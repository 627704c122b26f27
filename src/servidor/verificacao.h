#pragma once
// plandora-servidor --verificar: whether the store answers and its schema is up to date,
// for monitoring. Nothing is created or written.

#include <QString>

struct Verificacao {
    bool ok = false;
    QString texto; // one line: the store and its state, or why it is not usable
};

Verificacao VerificarArmazem(const QString &pastaDados, const QString &banco);
