#include "servidor/armazem_contas.h"

#include "servidor/status_http.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

using banco::executar;
using banco::falhar;

std::optional<Conta> ArmazemContas::conta(const QString &emailMd5)
{
    QSqlDatabase db = banco_.conexao();
    QSqlQuery q = executar(db, "SELECT email, senha, ativa FROM contas WHERE email_md5 = ?", {emailMd5});
    if (!q.next())
        return std::nullopt;
    return Conta{emailMd5, q.value(0).toString(), q.value(1).toByteArray(), q.value(2).toInt() != 0};
}

bool ArmazemContas::gravarCadastro(const QString &emailMd5, const QString &email, const QByteArray &senha, qint64 agora)
{
    // The key decides: of two sign-ups of one e-mail at the same moment, one inserts and
    // the other finds the account there.
    return banco_.transacao([&](QSqlDatabase &db) {
        QSqlQuery q = executar(db,
                               "INSERT INTO contas (email_md5, email, senha, ativa, criada_em)"
                               " VALUES (?, ?, ?, 0, ?) ON CONFLICT (email_md5) DO NOTHING",
                               {emailMd5, email, QString::fromLatin1(senha), agora});
        return q.numRowsAffected() == 1;
    });
}

void ArmazemContas::novaSessao(const QString &hashToken, const QString &emailMd5, qint64 expiraEm)
{
    banco_.transacao([&](QSqlDatabase &db) {
        // Expired sessions of the account go as a new one comes.
        executar(db, "DELETE FROM sessoes WHERE email_md5 = ? AND expira_em < ?",
                 {emailMd5, QDateTime::currentSecsSinceEpoch()});
        executar(db, "INSERT INTO sessoes (token_hash, email_md5, expira_em) VALUES (?, ?, ?)",
                 {hashToken, emailMd5, expiraEm});
        return 0;
    });
}

std::optional<Usuario> ArmazemContas::usuarioDaSessao(const QString &hashToken, qint64 agora, qint64 novaExpiracao)
{
    QSqlDatabase db = banco_.conexao();
    QSqlQuery q = executar(db,
                           "SELECT s.email_md5, c.email, s.expira_em FROM sessoes s"
                           " JOIN contas c ON c.email_md5 = s.email_md5"
                           " WHERE s.token_hash = ? AND s.expira_em > ? AND c.ativa <> 0",
                           {hashToken, agora});
    if (!q.next())
        return std::nullopt;
    Usuario u{q.value(0).toString(), q.value(1).toString()};
    const qint64 expira = q.value(2).toLongLong();
    q.finish();
    // Renewed by use, but written at most once a minute per session (or half its life,
    // when it is shorter than two minutes).
    if (novaExpiracao - expira >= std::min<qint64>(60, (novaExpiracao - agora) / 2))
        banco_.transacao([&](QSqlDatabase &t) {
            executar(t, "UPDATE sessoes SET expira_em = ? WHERE token_hash = ?", {novaExpiracao, hashToken});
            return 0;
        });
    return u;
}

Tentativas ArmazemContas::falhasDesde(const QString &emailMd5, const QString &origem, qint64 desde)
{
    QSqlDatabase db = banco_.conexao();
    QSqlQuery q = executar(db,
                           "SELECT COUNT(*), MIN(momento) FROM falhas_login"
                           " WHERE email_md5 = ? AND origem = ? AND momento > ?",
                           {emailMd5, origem, desde});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toLongLong()};
}

void ArmazemContas::registrarFalha(const QString &emailMd5, const QString &origem, qint64 agora)
{
    banco_.transacao([&](QSqlDatabase &db) {
        executar(db, "DELETE FROM falhas_login WHERE email_md5 = ? AND origem = ? AND momento < ?",
                 {emailMd5, origem, agora - 86400});
        executar(db, "INSERT INTO falhas_login (email_md5, origem, momento) VALUES (?, ?, ?)",
                 {emailMd5, origem, agora});
        return 0;
    });
}

int ArmazemContas::cadastrosDesde(const QString &origem, qint64 desde)
{
    QSqlDatabase db = banco_.conexao();
    QSqlQuery q = executar(db, "SELECT COUNT(*) FROM cadastros WHERE origem = ? AND momento > ?", {origem, desde});
    return q.next() ? q.value(0).toInt() : 0;
}

void ArmazemContas::registrarCadastro(const QString &origem, qint64 agora)
{
    banco_.transacao([&](QSqlDatabase &db) {
        executar(db, "DELETE FROM cadastros WHERE origem = ? AND momento < ?", {origem, agora - 86400});
        executar(db, "INSERT INTO cadastros (origem, momento) VALUES (?, ?)", {origem, agora});
        return 0;
    });
}

bool ArmazemContas::ativar(const QString &emailMd5, qint64 agora)
{
    return banco_.transacao([&](QSqlDatabase &db) {
        QSqlQuery q =
            executar(db, "UPDATE contas SET ativa = 1, ativada_em = ? WHERE email_md5 = ?", {agora, emailMd5});
        return q.numRowsAffected() > 0;
    });
}

int ArmazemContas::enviosDesde(const QString &emailMd5, qint64 desde)
{
    QSqlDatabase db = banco_.conexao();
    QSqlQuery q = executar(db, "SELECT COUNT(*) FROM envios WHERE email_md5 = ? AND enviado_em > ?", {emailMd5, desde});
    return q.next() ? q.value(0).toInt() : 0;
}

void ArmazemContas::novoCodigo(const QString &emailMd5, const QString &hashCodigo, qint64 agora, qint64 expiraEm)
{
    banco_.transacao([&](QSqlDatabase &db) {
        executar(db, "DELETE FROM codigos_ativacao WHERE email_md5 = ?", {emailMd5});
        executar(db,
                 "INSERT INTO codigos_ativacao (codigo_hash, email_md5, criado_em, expira_em)"
                 " VALUES (?, ?, ?, ?)",
                 {hashCodigo, emailMd5, agora, expiraEm});
        executar(db, "DELETE FROM envios WHERE email_md5 = ? AND enviado_em < ?", {emailMd5, agora - 86400});
        executar(db, "INSERT INTO envios (email_md5, enviado_em) VALUES (?, ?)", {emailMd5, agora});
        return 0;
    });
}

ResultadoAtivacao ArmazemContas::usarCodigo(const QString &hashCodigo, qint64 agora)
{
    return banco_.transacao([&](QSqlDatabase &db) {
        QSqlQuery q = executar(db,
                               "SELECT email_md5, expira_em, usado_em FROM codigos_ativacao"
                               " WHERE codigo_hash = ?",
                               {hashCodigo});
        if (!q.next())
            return ResultadoAtivacao::Desconhecida;
        const QString emailMd5 = q.value(0).toString();
        if (!q.value(2).isNull())
            return ResultadoAtivacao::JaUsada;
        if (agora >= q.value(1).toLongLong())
            return ResultadoAtivacao::Expirada;
        q.finish();
        // The condition on usado_em keeps the code single-use under concurrent clicks.
        QSqlQuery uso = executar(db,
                                 "UPDATE codigos_ativacao SET usado_em = ?"
                                 " WHERE codigo_hash = ? AND usado_em IS NULL",
                                 {agora, hashCodigo});
        if (uso.numRowsAffected() != 1)
            return ResultadoAtivacao::JaUsada;
        executar(db, "UPDATE contas SET ativa = 1, ativada_em = ? WHERE email_md5 = ?", {agora, emailMd5});
        return ResultadoAtivacao::Ativada;
    });
}

void ArmazemContas::gravarMovimento(const QString &emailMd5, const QString &email, const QString &entrada,
                                    const QString &saida, qint64 agora)
{
    banco_.transacao([&](QSqlDatabase &db) {
        executar(db,
                 "INSERT INTO movimentos (email_md5, email, entrada, saida, momento)"
                 " VALUES (?, ?, ?, ?, ?)",
                 {emailMd5, email, entrada, saida, agora});
        return 0;
    });
}

QList<ResumoConta> ArmazemContas::contas()
{
    QSqlDatabase db = banco_.conexao();
    QSqlQuery q = executar(db, "SELECT c.email, c.ativa, c.criada_em,"
                               " (SELECT COUNT(*) FROM movimentos m WHERE m.email_md5 = c.email_md5)"
                               " FROM contas c ORDER BY c.criada_em, c.email");
    QList<ResumoConta> lista;
    while (q.next())
        lista.append(
            {q.value(0).toString(), q.value(1).toInt() != 0, q.value(2).toLongLong(), q.value(3).toLongLong()});
    return lista;
}
