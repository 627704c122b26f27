#pragma once
// Outgoing mail: through an SMTP server (libcurl) when one is configured, else as .eml
// files in the outbox folder, for an operator to read or forward.

#include <QByteArray>
#include <QString>

struct ConfiguracaoCorreio {
    QString url; // smtp://host:port or smtps://host:port; empty: outbox folder
    QString usuario;
    QString senha;
    QString remetente;
    QString caixaDeSaida; // folder of the .eml files
};

// From PLANDORA_SMTP_URL, _USUARIO, _SENHA and _REMETENTE; the outbox under `pastaDados`.
ConfiguracaoCorreio CorreioDoAmbiente(const QString &pastaDados);

// The whole message, headers and body, with CRLF line ends.
QByteArray MontarMensagem(const QString &de, const QString &para, const QString &assunto, const QString &corpo);

struct ResultadoEnvio {
    bool enviado = false;
    QString detalhe; // where it went, or why it failed
};

// Sends the message or writes it to the outbox; never throws.
ResultadoEnvio EnviarEmail(const ConfiguracaoCorreio &cfg, const QString &para, const QString &assunto,
                           const QString &corpo);
