#pragma once
// Command line and environment of plandora-servidor.

#include <QString>
#include <QStringList>

struct Configuracao {
    QString endereco = QStringLiteral("127.0.0.1");
    int porta = 8137;
    int portaDados = 8135;
    int portaEventos = 8136;
    qint64 limiteUpload = 256LL * 1024 * 1024;
    QString dados;      // data folder (SQLite file, outbox)
    QString banco;      // postgresql://… or empty for SQLite
    QString urlPublica; // scheme://host:port used in links and in the WSDL
    qint64 validadeCodigo = 48 * 3600;
    QStringList comando;    // empty: serve; else "ativar EMAIL" or "usuarios"
    bool verificar = false; // --verificar: check the store and exit
    QString erro;           // non-empty: the command line is wrong
};

// Reads the arguments (without the program name) and the PLANDORA_* environment.
// PLANDORA_BANCO gives --banco, so a password in the URL need not show on the command line.
Configuracao LerConfiguracao(const QStringList &argumentos);

QString TextoAjuda();
