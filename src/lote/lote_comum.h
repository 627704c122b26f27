#pragma once
// What every plandora-lote command shares: argument errors, messages on standard error,
// and the table of commands that main() dispatches to.

#include <QHash>
#include <QString>
#include <QStringList>

// A command takes the arguments after its name and returns the exit status:
// 0 done, 1 the work failed on the input, the output, a mask or the data the server
// refused (message already on standard error), 2 bad arguments, 3 the server or the
// network failed (kStatusServidor).
struct ComandoLote {
    const char *nome;
    const char *sinopse; // one line: how it is called, the options shortened
    const char *ajuda;   // what COMANDO --help prints
    int (*executar)(const QStringList &argumentos);
};

// The command being run, whose synopsis a usage error shows; none before it is known.
void DefinirComandoAtual(const ComandoLote *comando);

// A usage error: "plandora-lote: motivo", the command's synopsis and where its help is,
// on standard error. Returns exit status 2.
int usoErrado(const QString &motivo);

// "plandora-lote: mensagem" and a line feed on standard error, in UTF-8, after erasing
// a progress line left on the terminal.
void escreverErro(const QString &mensagem);
// "plandora-lote: ARQUIVO: mensagem".
void escreverErroArquivo(const QString &arquivo, const QString &mensagem);

constexpr int kStatusServidor = 3;

class ErroPlandora;
// Says on standard error why a call to a server failed; returns 1 when the server refused
// the request or its data (an answer 4xx), else kStatusServidor.
int falhaDoServidor(const ErroPlandora &erro);

// Says on standard error that the output could not be written; returns exit status 1.
int falhaAoEscrever();

// Writes texto on standard output, as is. On a write error says so (falhaAoEscrever) and
// returns false.
bool escreverSaida(const QByteArray &texto);

// A progress line on the terminal registers its eraser here, so that any message erases
// it first (null: none shown).
void DefinirApagadorDeProgresso(void (*apagar)());

// The arguments of a command: one positional argument (a file name, mostly) and options,
// each either a flag or followed by its value. "--" ends the options: what follows is
// positional even when it starts with a dash.
struct ArgumentosLidos {
    QString arquivo;
    QStringList marcas;
    QHash<QString, QString> valores;
    bool tem(const QString &marca) const { return marcas.contains(marca); }
    QString valor(const QString &opcao, const QString &padrao = {}) const { return valores.value(opcao, padrao); }
};

// Reads argumentos by the options given; on a mistake sets motivo and returns false.
// falta names what is missing when no positional argument came (empty: it may be absent).
bool LerArgumentos(const QStringList &argumentos, const QStringList &opcoesComValor, const QStringList &marcas,
                   ArgumentosLidos &lidos, QString &motivo, const QString &falta = QStringLiteral("falta o ARQUIVO"));

int comandoGrade(const QStringList &argumentos);
int comandoLayout(const QStringList &argumentos);
int comandoConverter(const QStringList &argumentos);
int comandoFormatar(const QStringList &argumentos);
int comandoTemplate(const QStringList &argumentos);
int comandoConta(const QStringList &argumentos);
int comandoEnviar(const QStringList &argumentos);
int comandoBaixar(const QStringList &argumentos);
int comandoArquivos(const QStringList &argumentos);
