#pragma once
// Writing and reading the small files the tests work on.
#include <QByteArray>
#include <QFile>
#include <QString>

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
