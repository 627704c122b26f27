#pragma once
// The server's store: accounts, activation codes, sent mails and runs, in SQLite (one file
// in the data folder) or PostgreSQL. The same SQL runs on both, always with bound values.
// Each thread gets its own connection, opened on first use.

#include "nucleo/erro.h"

#include <QByteArray>
#include <QIODevice>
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

// Creates a folder that only its owner can read (it holds digests and activation links);
// an existing folder is left as it is.
bool CriarPastaPrivada(const QString &pasta);

// An update names a stored template that is no longer there.
class TemplateInexistente : public ErroPlandora {
public:
    explicit TemplateInexistente(const QString &mensagem) : ErroPlandora(CodigoErro::Conflito, mensagem) {}
};

// A change of a template that is not the caller's.
class TemplateAlheio : public ErroPlandora {
public:
    explicit TemplateAlheio(const QString &mensagem) : ErroPlandora(CodigoErro::Proibido, mensagem) {}
};

// A template would take a name another one has (letter case aside).
class NomeTemplateRepetido : public ErroPlandora {
public:
    NomeTemplateRepetido(const QString &mensagem, const QString &pedido)
        : ErroPlandora(CodigoErro::Conflito, mensagem), nome(pedido)
    {
    }
    QString nome; // the name asked for
};

// One pending change of the template table: an insert (id 0), an update of the row with
// that id, or its deletion. Values are keyed by the store's column names; CONFIGURACOES
// travels as UTF-8.
struct AlteracaoTemplate {
    qint64 id = 0;
    bool excluir = false;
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
// Limits on guessing: failed sign-ins of an account from one address, sign-ups from one
// address; both counted in the store, so that every instance on it sees them.
struct Tentativas {
    int falhas = 0;
    qint64 primeira = 0; // the oldest failure counted, to say when the wait ends
};

struct ArquivoGuardado {
    QString nome;
    qint64 idTemplate = 0;
    qint64 tamanho = 0;
    qint64 momento = 0; // seconds since 1970, UTC
    QByteArray conteudo;
    QString caminho; // when set, the bytes are read from this file instead of conteudo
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

    // Every stored template, by id; values in the order of ColunasTemplate(), a null
    // QVariant for a column never written, then the owner's e-mail (null: no owner), the
    // creation and the last change (seconds since 1970, null when not known).
    QList<QVariantList> templates();
    // The rows a request's IdTemplate names, as templates() gives them: the one of that ID
    // (only digits), else those of exactly that name, else those of that name letter case
    // aside. More than one means the name is ambiguous.
    QList<QVariantList> templatesPorIdOuNome(const QString &idOuNome);
    // All the changes of the user dono (e-mail MD5) or none; returns the id of each (the
    // new one for an insert). Only a template's owner changes or deletes it; a new name
    // must not be another template's, letter case aside.
    QList<qint64> aplicarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono, qint64 agora);
    // Operator: gives the template an owner; false when there is no such template.
    bool definirDonoTemplate(qint64 id, const QString &dono);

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

private:
    QList<qint64> gravarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono, qint64 agora);

    struct Impl;
    std::unique_ptr<Impl> d;
};
