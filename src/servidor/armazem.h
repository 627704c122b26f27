#pragma once
// The server's store: accounts, activation codes, sent mails and runs, in SQLite (one file
// in the data folder) or PostgreSQL. The same SQL runs on both, always with bound values.
// Each thread gets its own connection, opened on first use.

#include "nucleo/erro.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class ErroArmazem : public ErroPlandora {
public:
    explicit ErroArmazem(const QString &mensagem) : ErroPlandora(CodigoErro::Armazem, mensagem) {}
};

struct Conta {
    QString emailMd5;
    QString email;    // as sent at sign-up
    QByteArray senha; // Argon2id string of the digest the client sent
    bool ativa = false;
};

struct ResumoConta {
    QString email;
    bool ativa = false;
    qint64 criadaEm = 0;
    qint64 movimentos = 0;
};

// Creates a folder that only its owner can read (it holds digests and activation links);
// an existing folder is left as it is.
bool CriarPastaPrivada(const QString &pasta);

// An update names a stored template that is no longer there.
class TemplateInexistente : public ErroArmazem {
public:
    using ErroArmazem::ErroArmazem;
};

// One pending change of the template table: an insert (id 0) or an update of the row with
// that id. Values are keyed by the store's column names; CONFIGURACOES travels as UTF-8.
struct AlteracaoTemplate {
    qint64 id = 0;
    QList<QPair<QString, QVariant>> valores;
};

// Outcome of using an activation code.
enum class ResultadoAtivacao {
    Ativada,
    Expirada,
    JaUsada,
    Desconhecida
};

// A file kept in the store: one sent for a template, or the result made from it.
struct ArquivoGuardado {
    QString nome;
    qint64 idTemplate = 0;
    qint64 tamanho = 0;
    qint64 momento = 0; // seconds since 1970, UTC
    QByteArray conteudo;
};

// How the store is opened: to serve (creating it and bringing its schema up to date), or
// only to look at it (nothing created, nothing written).
enum class Abertura {
    Servir,
    Verificar
};

class Armazem {
public:
    // `banco` empty: SQLite file in `pastaDados`; else a postgresql://user:pass@host:port/db URL.
    // Opens a first connection and, to serve, brings the schema up to date; throws ErroArmazem.
    Armazem(const QString &pastaDados, const QString &banco, Abertura abertura = Abertura::Servir);
    ~Armazem();
    Armazem(const Armazem &) = delete;
    Armazem &operator=(const Armazem &) = delete;

    QString descricao() const; // where the data lives, for the start-up line

    static int versaoAtual(); // schema version this program works with
    int versaoEsquema();      // version of the store's schema; 0 for an empty store

    std::optional<Conta> conta(const QString &emailMd5);
    // New inactive account, or a new password for an inactive one; an active one is left
    // alone. Returns false when the account was already active.
    bool gravarCadastro(const QString &emailMd5, const QString &email, const QByteArray &senha, qint64 agora);
    bool ativar(const QString &emailMd5, qint64 agora);

    // Mails sent to the account since `desde` (for the hourly limit).
    int enviosDesde(const QString &emailMd5, qint64 desde);
    // Replaces every earlier code of the account with this one and records the mail.
    void novoCodigo(const QString &emailMd5, const QString &hashCodigo, qint64 agora, qint64 expiraEm);
    ResultadoAtivacao usarCodigo(const QString &hashCodigo, qint64 agora);

    void gravarMovimento(const QString &emailMd5, const QString &email, const QString &entrada, const QString &saida,
                         qint64 agora);
    QList<ResumoConta> contas();

    // Every stored template, by id; values in the order of ColunasTemplate(), a null
    // QVariant for a column never written.
    QList<QVariantList> templates();
    // All the changes or none; returns the id of each (the new one for an insert).
    QList<qint64> aplicarTemplates(const QList<AlteracaoTemplate> &alteracoes);

    // Files kept by name (a name stored again replaces the file); all of a call or none.
    void gravarArquivos(const QList<ArquivoGuardado> &arquivos);
    std::optional<QByteArray> arquivo(const QString &nome);
    QList<ArquivoGuardado> arquivos(); // without their bytes, by name

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
