#pragma once
// Who is asking, on the data and event ports: an account proved by its e-mail and password
// digest (HTTP Basic), checked against its Argon2id hash, or a session token that such a
// proof issued. Sessions and the count of failed sign-ins live in the store, so every
// instance on it agrees. Nothing here knows HTTP beyond the Authorization header's text.

#include "servidor/armazem.h"

#include <QString>

struct LimitesAcesso {
    qint64 validadeSessao = 8 * 3600; // seconds, renewed by use
    int falhasPermitidas = 10;        // failed sign-ins of an account from one address...
    qint64 janelaFalhas = 15 * 60;    // ...within this many seconds, then a wait as long
    int cadastrosPorHora = 20;        // sign-ups from one address
};

struct Acesso {
    int status = 200;   // 200: usuario is who asks; else 401, 403 or 429 with texto
    QString texto;      // why it was refused, for the user
    Usuario usuario;
    QString tokenNovo;  // set when a sign-in issued a session: sent back to the client
    QString registro;   // for the log; never holds a secret
};

// The wait a client is told after too many failures, in whole minutes (at least 1).
QString TextoMuitasTentativas(qint64 segundos);

class ControleAcesso {
public:
    ControleAcesso(Armazem &armazem, LimitesAcesso limites) : armazem_(armazem), limites_(limites) {}

    const LimitesAcesso &limites() const { return limites_; }

    // autorizacao: the header's value ("Basic …" or "Bearer …"); origem: the client address.
    Acesso verificar(const QString &autorizacao, const QString &origem);

    // The sign-in check that the user service shares: whether the account may try now;
    // when it may not, the seconds left of the wait.
    std::optional<qint64> bloqueada(const QString &emailMd5, const QString &origem);
    void falhou(const QString &emailMd5, const QString &origem);

private:
    Acesso porSenha(const QString &credenciais, const QString &origem);
    Acesso porSessao(const QString &token);

    Armazem &armazem_;
    LimitesAcesso limites_;
};
