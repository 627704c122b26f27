#pragma once
// The accounts part of the server's store: accounts and their activation codes, sessions,
// the limits on guessing and on sign-ups, mails sent, runs reported.

#include "servidor/conexao_armazem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct Conta {
    QString emailMd5;
    QString email;    // as sent at sign-up
    QByteArray senha; // Argon2id string of the digest the client sent
    bool ativa = false;
};

// The signed-in user of a request.
struct Usuario {
    QString emailMd5;
    QString email; // as sent at sign-up
};

struct ResumoConta {
    QString email;
    bool ativa = false;
    qint64 criadaEm = 0;
    qint64 movimentos = 0;
};

// Outcome of using an activation code.
enum class ResultadoAtivacao {
    Ativada,
    Expirada,
    JaUsada,
    Desconhecida
};

// Limits on guessing: failed sign-ins of an account from one address, sign-ups from one
// address; both counted in the store, so that every instance on it sees them.
struct Tentativas {
    int falhas = 0;
    qint64 primeira = 0; // the oldest failure counted, to say when the wait ends
};

class ArmazemContas {
public:
    explicit ArmazemContas(ConexaoArmazem &banco) : banco_(banco) {}

    std::optional<Conta> conta(const QString &emailMd5);
    // New inactive account; an e-mail that has an account (active or not) changes nothing
    // and gives false.
    bool gravarCadastro(const QString &emailMd5, const QString &email, const QByteArray &senha, qint64 agora);

    // Sessions: only a hash of the token is kept. usuarioDaSessao gives the active account
    // of a session that has not expired and, when it was renewed more than a minute ago,
    // moves its expiry to novaExpiracao.
    void novaSessao(const QString &hashToken, const QString &emailMd5, qint64 expiraEm);
    std::optional<Usuario> usuarioDaSessao(const QString &hashToken, qint64 agora, qint64 novaExpiracao);

    Tentativas falhasDesde(const QString &emailMd5, const QString &origem, qint64 desde);
    void registrarFalha(const QString &emailMd5, const QString &origem, qint64 agora);
    int cadastrosDesde(const QString &origem, qint64 desde);
    void registrarCadastro(const QString &origem, qint64 agora);
    bool ativar(const QString &emailMd5, qint64 agora);

    // Mails sent to the account since `desde` (for the hourly limit).
    int enviosDesde(const QString &emailMd5, qint64 desde);
    // Replaces every earlier code of the account with this one and records the mail.
    void novoCodigo(const QString &emailMd5, const QString &hashCodigo, qint64 agora, qint64 expiraEm);
    ResultadoAtivacao usarCodigo(const QString &hashCodigo, qint64 agora);

    void gravarMovimento(const QString &emailMd5, const QString &email, const QString &entrada, const QString &saida,
                         qint64 agora);
    QList<ResumoConta> contas();

private:
    ConexaoArmazem &banco_;
};
