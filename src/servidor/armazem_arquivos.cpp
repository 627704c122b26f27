#include "servidor/armazem_arquivos.h"

#include "servidor/status_http.h"

#include <QBuffer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using banco::executar;
using banco::falhar;

namespace {

constexpr qint64 kTamanhoParte = 1024 * 1024;

} // namespace

void ArmazemArquivos::gravarArquivos(const QString &dono, const QList<ArquivoGuardado> &arquivos)
{
    banco_.transacao([&](QSqlDatabase &db) {
        for (const ArquivoGuardado &a : arquivos) {
            QFile origem(a.caminho);
            QBuffer memoria(const_cast<QByteArray *>(&a.conteudo));
            QIODevice &fonte = a.caminho.isEmpty() ? static_cast<QIODevice &>(memoria) : origem;
            if (!fonte.open(QIODevice::ReadOnly))
                throw ErroEscrita(QStringLiteral("O servidor não conseguiu ler de volta o arquivo %1 que preparou: %2")
                                      .arg(a.nome, fonte.errorString()));
            // The parts go under a key no other request has; only the switch of the row
            // below touches what others may be writing, and it waits for them.
            const QString versao = QUuid::createUuid().toString(QUuid::WithoutBraces);
            qint64 tamanho = 0;
            for (int ordem = 0;; ++ordem) {
                const QByteArray parte = fonte.read(kTamanhoParte);
                if (parte.isEmpty())
                    break;
                tamanho += parte.size();
                executar(db, "INSERT INTO arquivos_copias (dono, nome, versao, ordem, conteudo) VALUES (?, ?, ?, ?, ?)",
                         {dono, a.nome, versao, ordem, parte});
            }
            if (!fonte.atEnd())
                throw ErroEscrita(QStringLiteral("O servidor não conseguiu ler de volta o arquivo %1 que preparou: %2")
                                      .arg(a.nome, fonte.errorString()));
            executar(
                db,
                "INSERT INTO arquivos (dono, nome, id_template, tamanho, momento, versao) VALUES (?, ?, ?, ?, ?, ?)"
                " ON CONFLICT (dono, nome) DO UPDATE SET id_template = excluded.id_template,"
                " tamanho = excluded.tamanho, momento = excluded.momento, versao = excluded.versao",
                {dono, a.nome, a.idTemplate, tamanho, a.momento, versao});
            // The copies this one replaces. The row is ours until the end of the transaction, so
            // a request storing the same name waits here, then clears this copy in turn; a
            // copy another request has not committed yet is not seen.
            executar(db, "DELETE FROM arquivos_copias WHERE dono = ? AND nome = ? AND versao <> ?",
                     {dono, a.nome, versao});
        }
        return 0;
    });
}

bool ArmazemArquivos::copiarArquivo(const QString &dono, const QString &nome, QIODevice &destino)
{
    QSqlDatabase db = banco_.conexao();
    // One read transaction that sees one moment of the store: a copy replaced meanwhile
    // stays readable to it until the end.
    if (!db.transaction())
        falhar(db, db.lastError());
    try {
        if (!banco_.sqlite())
            executar(db, "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        // The user's own file, else one stored before files had owners.
        QSqlQuery existe = executar(db,
                                    "SELECT versao FROM arquivos WHERE nome = ? AND dono IN (?, '')"
                                    " ORDER BY dono DESC",
                                    {nome, dono});
        if (!existe.next()) {
            db.rollback();
            return false;
        }
        const QString versao = existe.value(0).toString();
        existe.finish();
        // A part at a time, each fetched alone, so that no driver holds more than one.
        for (int ordem = 0;; ++ordem) {
            QSqlQuery parte =
                executar(db, "SELECT conteudo FROM arquivos_copias WHERE versao = ? AND ordem = ?", {versao, ordem});
            if (!parte.next())
                break;
            const QByteArray bytes = parte.value(0).toByteArray();
            if (destino.write(bytes) != bytes.size())
                throw ErroEscrita(QStringLiteral("O servidor não conseguiu copiar o arquivo %1 para enviá-lo: %2")
                                      .arg(nome, destino.errorString()));
        }
        db.commit();
        return true;
    } catch (...) {
        db.rollback();
        throw;
    }
}

std::optional<QByteArray> ArmazemArquivos::arquivo(const QString &dono, const QString &nome)
{
    QByteArray bytes;
    QBuffer memoria(&bytes);
    memoria.open(QIODevice::WriteOnly);
    if (!copiarArquivo(dono, nome, memoria))
        return std::nullopt;
    return bytes;
}

QList<ArquivoGuardado> ArmazemArquivos::arquivos(const QString &dono)
{
    QSqlDatabase db = banco_.conexao();
    // An old file of no one is listed unless the user has one of that name.
    QSqlQuery q = executar(db,
                           "SELECT nome, id_template, tamanho, momento FROM arquivos a WHERE dono = ?"
                           " OR (dono = '' AND NOT EXISTS (SELECT 1 FROM arquivos b WHERE b.dono = ?"
                           " AND b.nome = a.nome)) ORDER BY nome",
                           {dono, dono});
    QList<ArquivoGuardado> lista;
    while (q.next())
        lista.append(
            {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(), {}, {}});
    return lista;
}

bool ArmazemArquivos::removerArquivo(const QString &dono, const QString &nome)
{
    return banco_.transacao([&](QSqlDatabase &db) {
        const bool removido =
            executar(db, "DELETE FROM arquivos WHERE dono = ? AND nome = ?", {dono, nome}).numRowsAffected() > 0;
        executar(db, "DELETE FROM arquivos_copias WHERE dono = ? AND nome = ?", {dono, nome});
        return removido;
    });
}
