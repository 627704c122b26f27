#pragma once
// What the web page keeps beside the server's store: password-reset links (only a hash of
// each), and the changes of accounts and files that only the page makes (a new password
// that ends other sessions, a session ended, a file removed). Same database, same rules:
// bound values only, one transaction per change.

#include "servidor/armazem.h"

#include <QString>
#include <QStringList>

enum class ResultadoRedefinicao {
    Feita,
    Expirada,
    JaUsada,
    Desconhecida
};

class ArmazemWeb {
public:
    explicit ArmazemWeb(Armazem &armazem) : armazem_(armazem) {}

    // Replaces the account's earlier reset links with this one and counts the mail with
    // the activation e-mails (one hourly limit for both).
    void novaRedefinicao(const QString &emailMd5, const QString &hashCodigo, qint64 agora, qint64 expiraEm);
    // Uses a link once: sets the new password and ends every session of the account.
    ResultadoRedefinicao redefinir(const QString &hashCodigo, const QByteArray &senhaProtegida, qint64 agora);

    // A new password; every session of the account ends but the one of hashMantida.
    void trocarSenha(const QString &emailMd5, const QByteArray &senhaProtegida, const QString &hashMantida);
    void encerrarSessao(const QString &hashToken);
    // The user's own file (never one kept before files had owners); false when none.
    bool removerArquivo(const QString &dono, const QString &nome);

private:
    Armazem &armazem_;
};
