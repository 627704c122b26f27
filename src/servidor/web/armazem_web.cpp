/*
 * Carries out the web page's account changes on the shared Armazem. Each change runs inside one
 * emTransacao call, so its statements take effect together or not at all. Reset links are keyed by
 * the hash of their code: novaRedefinicao replaces an account's rows and logs a send, and
 * redefinir consumes one row and sets the password. Password changes also delete sessions: all of
 * them on a reset, and all but one on a change.
 */
#include "servidor/web/armazem_web.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

using banco::executar;

void ArmazemWeb::novaRedefinicao(const QString &emailMd5, const QString &hashCodigo, qint64 agora, qint64 expiraEm)
{
    armazem_.emTransacao([&](QSqlDatabase &db) {
        // Deleting first leaves at most one reset row per account, so an earlier link becomes
        // unknown once a new one is issued.
        executar(db, "DELETE FROM redefinicoes_senha WHERE email_md5 = ?", {emailMd5});
        executar(db,
                 "INSERT INTO redefinicoes_senha (codigo_hash, email_md5, criado_em, expira_em) VALUES (?, ?, ?, ?)",
                 {hashCodigo, emailMd5, agora, expiraEm});
        // Logged in envios so that the reset mail counts toward the same hourly limit as the
        // activation mails.
        executar(db, "INSERT INTO envios (email_md5, enviado_em) VALUES (?, ?)", {emailMd5, agora});
    });
}

ResultadoRedefinicao ArmazemWeb::redefinir(const QString &hashCodigo, const QByteArray &senhaProtegida, qint64 agora)
{
    // Stays Desconhecida when no row has this hash, because the lambda then returns at the first
    // check.
    ResultadoRedefinicao resultado = ResultadoRedefinicao::Desconhecida;
    armazem_.emTransacao([&](QSqlDatabase &db) {
        QSqlQuery q = executar(db, "SELECT email_md5, expira_em, usado_em FROM redefinicoes_senha WHERE codigo_hash = ?",
                               {hashCodigo});
        if (!q.next())
            return;
        const QString emailMd5 = q.value(0).toString();
        const bool usado = !q.value(2).isNull();
        // A link counts as expired from the second expira_em is reached: agora 1000 with expira_em
        // 1000 is already expired.
        const bool expirado = agora >= q.value(1).toLongLong();
        // finish releases the SELECT's result before the UPDATEs run on the same connection.
        q.finish();
        // Set before the checks so that the early return reports it. A used link reports JaUsada
        // even when it has also expired.
        resultado = usado ? ResultadoRedefinicao::JaUsada : ResultadoRedefinicao::Expirada;
        if (usado || expirado)
            return;
        // The condition on usado_em keeps the link single-use under two clicks at once.
        if (executar(db, "UPDATE redefinicoes_senha SET usado_em = ? WHERE codigo_hash = ? AND usado_em IS NULL",
                     {agora, hashCodigo})
                .numRowsAffected()
            != 1) {
            // Another request marked the row between the SELECT and this UPDATE, so this one loses
            // and changes nothing.
            resultado = ResultadoRedefinicao::JaUsada;
            return;
        }
        executar(db, "UPDATE contas SET senha = ? WHERE email_md5 = ?", {QString::fromLatin1(senhaProtegida), emailMd5});
        // Every session of the account ends, including any the requester may hold.
        executar(db, "DELETE FROM sessoes WHERE email_md5 = ?", {emailMd5});
        resultado = ResultadoRedefinicao::Feita;
    });
    return resultado;
}

void ArmazemWeb::trocarSenha(const QString &emailMd5, const QByteArray &senhaProtegida, const QString &hashMantida)
{
    armazem_.emTransacao([&](QSqlDatabase &db) {
        executar(db, "UPDATE contas SET senha = ? WHERE email_md5 = ?", {QString::fromLatin1(senhaProtegida), emailMd5});
        executar(db, "DELETE FROM sessoes WHERE email_md5 = ? AND token_hash <> ?", {emailMd5, hashMantida});
    });
}

void ArmazemWeb::encerrarSessao(const QString &hashToken)
{
    armazem_.emTransacao(
        [&](QSqlDatabase &db) { executar(db, "DELETE FROM sessoes WHERE token_hash = ?", {hashToken}); });
}

bool ArmazemWeb::removerArquivo(const QString &dono, const QString &nome)
{
    return armazem_.removerArquivo(dono, nome);
}
