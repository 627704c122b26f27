#pragma once
// What every plandora-lote command shares: argument errors, messages on standard error,
// and the table of commands that main() dispatches to.

#include <QHash>
#include <QString>
#include <QStringList>

// The usage text: the global options and every command of the table in main.cpp.
const char *usoLote();

// Prints motivo and the usage text on standard error; returns exit status 2.
int usoErrado(const QString &motivo);

// Writes mensagem and a line feed on standard error, in UTF-8.
void escreverErro(const QString &mensagem);

// Says on standard error that the output could not be written; returns exit status 1.
int falhaAoEscrever();

// Writes texto on standard output, as is. On a write error says so (falhaAoEscrever) and
// returns false.
bool escreverSaida(const QByteArray &texto);

// The arguments of a command: one file name and options, each option either a flag or
// followed by its value.
struct ArgumentosLidos {
    QString arquivo;
    QStringList marcas;
    QHash<QString, QString> valores;
    bool tem(const QString &marca) const { return marcas.contains(marca); }
    QString valor(const QString &opcao, const QString &padrao = {}) const { return valores.value(opcao, padrao); }
};

// Reads argumentos by the options given; on a mistake sets motivo and returns false.
bool LerArgumentos(const QStringList &argumentos, const QStringList &opcoesComValor, const QStringList &marcas,
                   ArgumentosLidos &lidos, QString &motivo);

// A command takes the arguments after its name and returns the exit status:
// 0 done, 1 the work failed (message already on standard error), 2 bad arguments.
struct ComandoLote {
    const char *nome;
    const char *uso;
    int (*executar)(const QStringList &argumentos);
};

int comandoGrade(const QStringList &argumentos);
int comandoLayout(const QStringList &argumentos);
int comandoConverter(const QStringList &argumentos);
int comandoFormatar(const QStringList &argumentos);
int comandoTemplate(const QStringList &argumentos);
int comandoConta(const QStringList &argumentos);
int comandoEnviar(const QStringList &argumentos);
int comandoBaixar(const QStringList &argumentos);
int comandoArquivos(const QStringList &argumentos);
