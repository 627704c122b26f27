#pragma once
// Command line and environment of plandora-servidor.

#include "servidor/http/origem_cliente.h"

#include <QString>
#include <QStringList>

struct Configuracao {
    QString endereco = QStringLiteral("127.0.0.1");
    int porta = 8137;
    int portaDados = 8135;
    int portaEventos = 8136;
    int portaWeb = 8138; // the web page
    qint64 limiteUpload = 256LL * 1024 * 1024;
    int conexoesPorEndereco = 64; // open connections of one client address, per port; 0: no cap
    ProxiesConfiaveis proxiesConfiaveis; // whose X-Forwarded-For names the client; none by default
    QString dados;      // data folder (SQLite file, outbox)
    QString banco;      // postgresql://… or empty for SQLite
    QString urlPublica; // scheme://host:port used in links and in the WSDL
    qint64 validadeCodigo = 48 * 3600;
    QString certificado, chave; // PEM files: every port over TLS
    bool semTls = false;        // --sem-tls: plain HTTP on an address other than loopback
    // Sessions and the limits on guessing and sign-ups (PLANDORA_VALIDADE_SESSAO,
    // PLANDORA_FALHAS_LOGIN, PLANDORA_JANELA_FALHAS, PLANDORA_CADASTROS_POR_HORA).
    qint64 validadeSessao = 8 * 3600;
    int falhasLogin = 10;
    qint64 janelaFalhas = 15 * 60;
    int cadastrosPorHora = 20;
    QStringList comando;    // empty: serve; else "ativar EMAIL", "usuarios" or "template dono ID EMAIL"
    bool verificar = false; // --verificar: check the store and exit
    QString erro;           // non-empty: the command line is wrong
};

// Reads the arguments (without the program name) and the PLANDORA_* environment.
// PLANDORA_BANCO gives --banco, so a password in the URL need not show on the command line.
Configuracao LerConfiguracao(const QStringList &argumentos);

QString TextoAjuda();
