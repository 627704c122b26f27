/*
 * Reads and writes the server's template table. lerTemplates turns any WHERE clause into the row
 * layout that templates() promises, and the two readers differ only in the clause they pass.
 * aplicarTemplates runs gravarTemplates, which applies every insert, update and deletion inside
 * one banco_.transacao call. That path checks ownership with donoDe and turns a refused name into
 * NomeTemplateRepetido through gravarComNome. Once the transaction has been undone,
 * aplicarTemplates adds the ID of the template that holds the name to the message.
 */
#include "servidor/armazem_templates.h"

#include "servidor/status_http.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using banco::executar;
using banco::falhar;

namespace {

// The order of this list fixes the result columns: lerTemplates relies on id and id_usuario being
// the first two.
const char *kColunasTemplate = "id, id_usuario, md5_id_usuario, nome, md5_nome, formato_entrada, formato_saida,"
                               " nome_tabela, nome_no_raiz, separador, delimitador, configuracoes, inserir_campos";

} // namespace

namespace {

// The template rows a condition selects (by id), each as ArmazemTemplates::templates() gives them.
QList<QVariantList> lerTemplates(QSqlDatabase &db, const QString &condicao, const QVariantList &valores)
{
    // The SQL text prefixes the first column with "t." itself; this replacement prefixes the rest,
    // so "id, id_usuario" becomes "t.id, t.id_usuario".
    QString colunas = QLatin1String(kColunasTemplate);
    colunas.replace(QLatin1String(", "), QLatin1String(", t."));
    QSqlQuery q = executar(db,
                           QStringLiteral("SELECT t.%1, c.email, t.criado_em, t.alterado_em FROM template t"
                                          " LEFT JOIN contas c ON c.email_md5 = t.dono %2 ORDER BY t.id")
                               .arg(colunas, condicao),
                           valores);
    QList<QVariantList> linhas;
    const int total = q.record().count();
    // These are the columns read as integers: 0 is id and 1 is id_usuario. With 13 template
    // columns, then e-mail, criado_em and alterado_em, total is 16, so criado_em is 14 and
    // alterado_em is 15. The e-mail at 13 stays text.
    const int inteiros[] = {0, 1, total - 2, total - 1};
    while (q.next()) {
        QVariantList linha;
        linha.reserve(total);
        for (int c = 0; c < total; ++c) {
            const QVariant v = q.value(c);
            // A null stays a null QVariant, so a caller can tell a column never written, or a
            // template without an owner, from an empty value.
            if (v.isNull())
                linha.append(QVariant());
            else if (std::find(std::begin(inteiros), std::end(inteiros), c) != std::end(inteiros))
                linha.append(v.toLongLong());
            else if (v.typeId() == QMetaType::QByteArray)
                linha.append(QString::fromUtf8(v.toByteArray()));
            else
                linha.append(v.toString());
        }
        linhas.append(std::move(linha));
    }
    return linhas;
}

} // namespace

QList<QVariantList> ArmazemTemplates::templates()
{
    QSqlDatabase db = banco_.conexao();
    return lerTemplates(db, {}, {});
}

QList<QVariantList> ArmazemTemplates::templatesPorIdOuNome(const QString &idOuNome)
{
    QSqlDatabase db = banco_.conexao();
    // Both tests must pass for the ID lookup. "+12" converts but is not all ASCII digits.
    // "99999999999999999999" is all digits but overflows, so numero is false. Both go on to the
    // name lookups.
    bool numero = false;
    const qint64 id = idOuNome.toLongLong(&numero);
    const bool soAlgarismos = !idOuNome.isEmpty() && std::all_of(idOuNome.begin(), idOuNome.end(), [](QChar c) {
        return c.isDigit() && c.unicode() < 128;
    });
    if (numero && soAlgarismos) {
        QList<QVariantList> porId = lerTemplates(db, QStringLiteral("WHERE t.id = ?"), {id});
        // An all-digit ID that matches no row still falls through, so a template named "42" is
        // found by its name.
        if (!porId.isEmpty())
            return porId;
    }
    QList<QVariantList> exatos = lerTemplates(db, QStringLiteral("WHERE t.nome = ?"), {idOuNome});
    if (!exatos.isEmpty())
        return exatos;
    // Letter case aside: the key the name holds, and old rows that share a name without one.
    return lerTemplates(db, QStringLiteral("WHERE t.nome_chave = ? OR (t.nome_chave IS NULL AND LOWER(t.nome) = ?)"),
                        {idOuNome.toLower(), idOuNome.toLower()});
}

namespace {

// The name a change gives: none when it does not set one (absent or null).
std::optional<QString> nomeDado(const AlteracaoTemplate &a)
{
    // Only a non-null "nome" counts, so a change that clears the name gives nullopt and a null
    // nome_chave.
    for (const auto &[nome, valor] : a.valores)
        if (nome == u"nome" && !valor.isNull())
            return valor.toString();
    return std::nullopt;
}

bool mudaNome(const AlteracaoTemplate &a)
{
    // Unlike nomeDado, this also sees a null "nome", so an update that clears the name clears
    // nome_chave too.
    return std::any_of(a.valores.begin(), a.valores.end(), [](const auto &v) { return v.first == u"nome"; });
}

bool violaNomeUnico(const QSqlError &erro)
{
    // 23505 is PostgreSQL's unique_violation; SQLite names the column or the index in its message.
    return erro.nativeErrorCode() == QLatin1String("23505") || erro.text().contains(QLatin1String("nome_chave"))
           || erro.text().contains(QLatin1String("template_nome_unico"));
}

// Runs an insert or update that gives a template a name; the unique index on nome_chave is
// what refuses a name taken, also by a request running at the same moment.
QSqlQuery gravarComNome(QSqlDatabase &db, const QString &sql, const QVariantList &valores, const QString &nome)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        falhar(db, q.lastError());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (q.exec())
        return q;
    // This throws before falhar, so the connection stays open; the caller's transaction handling
    // undoes earlier changes.
    if (violaNomeUnico(q.lastError()))
        throw NomeTemplateRepetido(
            QStringLiteral("Já existe um template chamado \"%1\"; escolha outro nome.").arg(nome.left(200)), nome);
    falhar(db, q.lastError());
}

// The owner of a stored template ("" when it has none); throws when it is not there.
QString donoDe(QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = executar(db, "SELECT dono FROM template WHERE id = ?", {id});
    if (!q.next())
        throw TemplateInexistente(QStringLiteral("O template de ID %1 não existe mais no servidor.").arg(id));
    // A NULL owner reads as "", which differs from any non-empty dono given by a caller.
    return q.value(0).toString();
}

} // namespace

QList<qint64> ArmazemTemplates::aplicarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono,
                                                 qint64 agora)
{
    try {
        return gravarTemplates(alteracoes, dono, agora);
    } catch (const NomeTemplateRepetido &e) {
        // Told with the template that holds the name, once the refused changes are undone.
        QSqlDatabase db = banco_.conexao();
        // This runs after the rollback, on committed data only. If nothing holds the name by then,
        // the original error is rethrown unchanged.
        QSqlQuery q = executar(db, "SELECT id, nome FROM template WHERE nome_chave = ?", {e.nome.toLower()});
        if (!q.next())
            throw;
        throw NomeTemplateRepetido(QStringLiteral("Já existe um template chamado \"%1\" (ID %2); escolha outro nome.")
                                       .arg(q.value(1).toString().left(200))
                                       .arg(q.value(0).toLongLong()),
                                   e.nome);
    }
}

QList<qint64> ArmazemTemplates::gravarTemplates(const QList<AlteracaoTemplate> &alteracoes, const QString &dono,
                                                qint64 agora)
{
    return banco_.transacao([&](QSqlDatabase &db) {
        QList<qint64> ids;
        for (const AlteracaoTemplate &a : alteracoes) {
            QStringList nomes;
            QVariantList valores;
            // Names and values are appended in the same order, because each value binds
            // positionally to its "?".
            for (const auto &[nome, valor] : a.valores) {
                nomes << nome;
                valores << valor;
            }
            const std::optional<QString> nome = nomeDado(a);
            const QVariant chave = nome ? QVariant(nome->toLower()) : QVariant();
            // Any id of zero or below is an insert; the row's id then comes from the database
            // through RETURNING.
            if (a.id <= 0) {
                nomes << "dono"
                      << "criado_em"
                      << "alterado_em"
                      << "nome_chave";
                // Owner, timestamps and nome_chave are always set by the server on insert, after
                // the client's columns.
                valores << dono << agora << agora << chave;
                QStringList marcas;
                for (qsizetype i = 0; i < nomes.size(); ++i)
                    marcas << QStringLiteral("?");
                QSqlQuery q = gravarComNome(db,
                                            QStringLiteral("INSERT INTO template (%1) VALUES (%2) RETURNING id")
                                                .arg(nomes.join(", "), marcas.join(", ")),
                                            valores, nome.value_or(QString()));
                if (!q.next())
                    falhar(db, q.lastError());
                ids << q.value(0).toLongLong();
                continue;
            }
            // Ownership is checked before both deletion and update; a row that is gone throws
            // TemplateInexistente here.
            const QString atual = donoDe(db, a.id);
            if (atual != dono)
                throw TemplateAlheio(
                    atual.isEmpty()
                        ? QStringLiteral("O template de ID %1 não tem dono: só pode ser usado. Salve uma cópia com "
                                         "outro nome, ou peça ao administrador do servidor que lhe dê um dono.")
                              .arg(a.id)
                        : QStringLiteral("O template de ID %1 é de outro usuário: só o dono pode alterá-lo, "
                                         "renomeá-lo ou excluí-lo. Salve uma cópia com outro nome.")
                              .arg(a.id));
            if (a.excluir) {
                executar(db, "DELETE FROM template WHERE id = ?", {a.id});
                ids << a.id;
                continue;
            }
            // Without a "nome" in the change, nome_chave is left as stored, keeping the key
            // matched to the unchanged name.
            if (mudaNome(a)) {
                nomes << "nome_chave";
                valores << chave;
            }
            // For a change {nome: "Ab"}, this builds "nome = ?, nome_chave = ?, alterado_em = ?".
            // The values are "Ab", "ab", agora, then a.id for the WHERE clause.
            for (QString &n : nomes)
                n += QStringLiteral(" = ?");
            nomes << QStringLiteral("alterado_em = ?");
            valores << agora << a.id;
            gravarComNome(db, QStringLiteral("UPDATE template SET %1 WHERE id = ?").arg(nomes.join(", ")), valores,
                          nome.value_or(QString()));
            ids << a.id;
        }
        return ids;
    });
}

bool ArmazemTemplates::definirDonoTemplate(qint64 id, const QString &dono)
{
    return banco_.transacao([&](QSqlDatabase &db) {
        // No matching row affects zero rows, which gives false for a missing template.
        return executar(db, "UPDATE template SET dono = ? WHERE id = ?", {dono, id}).numRowsAffected() > 0;
    });
}
