#pragma once
// Runs plandora-lote as a real process for the end-to-end tests of its commands.
#include "../apoio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

struct Execucao {
    int status = -1; // -1 when it crashed or did not finish
    QByteArray saida, erro;
};

// ambiente: "NOME=valor" pairs added to this process's environment. A large output goes
// to the file saidaEmArquivo instead of the pipe. entrada is written to standard input,
// which is then closed.
inline Execucao executar(const QStringList &argumentos, const QStringList &ambiente = {},
                         const QString &saidaEmArquivo = {}, const QByteArray &entrada = {})
{
    QProcess processo;
    if (!saidaEmArquivo.isEmpty())
        processo.setStandardOutputFile(saidaEmArquivo);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &par : ambiente)
        env.insert(par.section('=', 0, 0), par.section('=', 1));
    processo.setProcessEnvironment(env);
    processo.start(QStringLiteral(PLANDORA_LOTE), argumentos);
    processo.write(entrada);
    processo.closeWriteChannel();
    processo.waitForFinished(120000);
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1, processo.readAllStandardOutput(),
            processo.readAllStandardError()};
}

// The run succeeds with nothing on standard error and exactly `esperado` on standard output.
inline void conferirSucesso(const QStringList &argumentos, const QByteArray &esperado)
{
    const Execucao e = executar(argumentos);
    QCOMPARE(e.erro, QByteArray());
    QCOMPARE(e.status, 0);
    QCOMPARE(e.saida, esperado);
}

// The JSON Lines that grade writes, as rows of texts.
inline QList<QStringList> LinhasJson(const QByteArray &saida)
{
    QList<QStringList> linhas;
    for (const QByteArray &linha : saida.split('\n')) {
        if (linha.isEmpty())
            continue;
        QStringList celulas;
        for (const QJsonValue &v : QJsonDocument::fromJson(linha).array())
            celulas << v.toString();
        linhas << celulas;
    }
    return linhas;
}
