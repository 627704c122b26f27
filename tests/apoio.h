#pragma once
// What many tests share: the fixtures' paths, and writing and reading the small files the
// tests work on.
#include <QByteArray>
#include <QFile>
#include <QString>

// The path of a file of tests/fixtures/ ("sql/clientes.sql").
inline QString fixture(const QString &nome) { return QStringLiteral(FIXTURES_DIR "/") + nome; }

// Writes bytes to caminho (replacing it) and returns caminho.
inline QString gravarArquivo(const QString &caminho, const QByteArray &bytes)
{
    QFile arquivo(caminho);
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        arquivo.write(bytes);
    return caminho;
}

// The bytes of the file at caminho; empty when it cannot be read.
inline QByteArray lerArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}
