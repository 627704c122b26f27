#pragma once
// The files part of the server's store: each user's files by name, their bytes in parts.

#include "servidor/conexao_armazem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QIODevice>
#include <optional>

// A file kept in the store: one sent for a template, or the result made from it.
struct ArquivoGuardado {
    QString nome;
    qint64 idTemplate = 0;
    qint64 tamanho = 0;
    qint64 momento = 0; // seconds since 1970, UTC
    QByteArray conteudo;
    QString caminho; // when set, the bytes are read from this file instead of conteudo
};

class ArmazemArquivos {
public:
    explicit ArmazemArquivos(ConexaoArmazem &banco) : banco_(banco) {}

    // Each user's files, kept by name (a name stored again replaces the file); all of a
    // call or none. A file is read and stored a part at a time: its tamanho is what was
    // stored. Files stored before users had files belong to the owner "" and every user
    // sees them under his own.
    void gravarArquivos(const QString &dono, const QList<ArquivoGuardado> &arquivos);
    // Writes the stored file's bytes to destino, a part at a time; false when there is
    // no file of that name.
    bool copiarArquivo(const QString &dono, const QString &nome, QIODevice &destino);
    std::optional<QByteArray> arquivo(const QString &dono, const QString &nome);
    QList<ArquivoGuardado> arquivos(const QString &dono); // without their bytes, by name
    // The user's own file of that name and every stored copy of it; false when there is none.
    bool removerArquivo(const QString &dono, const QString &nome);

private:
    ConexaoArmazem &banco_;
};
