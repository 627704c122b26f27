#pragma once
// Running plandora-lote from a test: arguments and environment in, status and output out.

#include <QProcess>
#include <QString>
#include <QStringList>

struct Execucao {
    int status = -1;
    QByteArray saida, erro;
};

// A large output goes to the file saidaEmArquivo instead of the pipe.
inline Execucao executar(const QStringList &argumentos, const QStringList &ambiente = {}, const QString &saidaEmArquivo = {})
{
    QProcess processo;
    if (!saidaEmArquivo.isEmpty())
        processo.setStandardOutputFile(saidaEmArquivo);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &par : ambiente)
        env.insert(par.section('=', 0, 0), par.section('=', 1));
    processo.setProcessEnvironment(env);
    processo.start(QStringLiteral(PLANDORA_LOTE), argumentos);
    processo.waitForFinished(120000);
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1, processo.readAllStandardOutput(),
            processo.readAllStandardError()};
}

inline QString fixture(const QString &nome) { return QStringLiteral(FIXTURES_DIR "/") + nome; }

