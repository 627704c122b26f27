#pragma once
// The client of the server's events: a file sent for a stored template, a stored file
// fetched back, and the list of stored files. Failures are thrown as ErroDados with the
// server's or the network's text.

#include "templates/conexao_dados.h"

#include <QByteArray>

class ConexaoEventos {
public:
    // From PLANDORA_EVENTOS_URL (http://localhost:8136) and PLANDORA_TIMEOUT, never less
    // than a minute: a large file takes time to go and to be processed.
    ConexaoEventos();

    QString url() const { return conexao_.url(); }

    // Result: the server's text on what it did.
    QString enviar(const QString &nome, const QByteArray &conteudo, const QString &idTemplate) const;
    QByteArray baixar(const QString &nome) const;
    QString listar() const;

private:
    ConexaoDados conexao_;
};
