#pragma once
// What every plandora-lote command shares: argument errors, messages on standard error,
// and the table of commands that main() dispatches to.

#include <QString>
#include <QStringList>

// The usage text: the global options and every command of the table in main.cpp.
const char *usoLote();

// Prints motivo and the usage text on standard error; returns exit status 2.
int usoErrado(const char *motivo);

// Writes mensagem and a line feed on standard error, in UTF-8.
void escreverErro(const QString &mensagem);

// Writes texto on standard output in UTF-8, as is. Returns false on a write error.
bool escreverSaida(const QByteArray &texto);

// A command takes the arguments after its name and returns the exit status:
// 0 done, 1 the work failed (message already on standard error), 2 bad arguments.
struct ComandoLote {
    const char *nome;
    const char *uso;
    int (*executar)(const QStringList &argumentos);
};

int comandoGrade(const QStringList &argumentos);
int comandoFormatar(const QStringList &argumentos);
