#pragma once
// The client of the server's events: a file sent for a stored template, a stored file
// fetched back, and the list of stored files. Failures are thrown as ErroDados with the
// server's or the network's text.

#include "templates/conexao_dados.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <stop_token>

// Told the bytes moved so far and the whole (-1 while unknown).
using ProgressoTransferencia = std::function<void(qint64 feitos, qint64 total)>;

class ConexaoEventos {
public:
    // From PLANDORA_EVENTOS_URL (http://localhost:8136) and PLANDORA_TIMEOUT, never less
    // than a minute: a large file takes time to go and to be processed.
    ConexaoEventos();

    QString url() const { return conexao_.url(); }

    // Sends arquivo's bytes (open for reading) as they are, read as they go, with the name
    // of the program's locale (QLocale()), which the server formats with. Returns
    // Result: the server's text on what it did.
    // parar: a stop asked for ends the transfer, thrown as ErroDados.
    QString enviar(const QString &nome, QIODevice &arquivo, const QString &idTemplate,
                   const ProgressoTransferencia &progresso = {}, std::stop_token parar = {}) const;
    // Writes the stored file's bytes to destino as they arrive; on a failure destino may
    // hold part of them.
    void baixar(const QString &nome, QIODevice &destino, const ProgressoTransferencia &progresso = {},
                std::stop_token parar = {}) const;
    QByteArray baixar(const QString &nome) const;
    QString listar() const;

private:
    ConexaoDados conexao_;
};
