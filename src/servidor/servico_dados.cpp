/*
 * Answers the data service's two JSON requests against the template store. consulta accepts only
 * one fixed SQL text and returns the column list with every stored row. aplicar checks the table
 * and key names and turns each entry of "alteracoes" into an AlteracaoTemplate whose values are
 * typed by column. It then hands the whole batch to the store with the caller's emailMd5 and the
 * current time, and returns the IDs the store gives back. Both run inside atender, which turns any
 * exception into a logged error answer with an HTTP status.
 */
#include "servidor/servico_dados.h"

#include "templates/colunas_template.h"
#include "servidor/registro.h"
#include "servidor/status_http.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// A parse error and a valid document whose top level is not an object fail with the same
// ErroPedido.
QJsonObject lerObjeto(const QByteArray &pedido)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(pedido, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw ErroPedido(QStringLiteral("Pedido inválido: o corpo deve ser um objeto JSON em UTF-8."));
    return doc.object();
}

QByteArray json(const QJsonObject &objeto) { return QJsonDocument(objeto).toJson(QJsonDocument::Compact); }

// Collapses runs of whitespace, trims the ends and lowercases, so "SELECT  *\n FROM x" compares
// equal to "select * from x".
QString normalizada(const QString &sql) { return sql.simplified().toLower(); }

const char *nomeTipo(TipoColuna t)
{
    switch (t) {
    case TipoColuna::Chave:
        return "chave";
    case TipoColuna::Inteiro:
        return "inteiro";
    case TipoColuna::Texto:
        return "texto";
    case TipoColuna::Memo:
        return "memo";
    case TipoColuna::Momento:
        return "momento";
    }
    // Reached only if the enum holds a value outside the five cases; such a column is then
    // reported as text.
    return "texto";
}

// The stored value of one column, checked against its type and size.
QVariant valorDaColuna(const ColunaTemplate &c, const QJsonValue &v)
{
    const QString nome = QString::fromLatin1(c.nome);
    // JSON null is stored as a null QVariant for every column type, before any type check.
    if (v.isNull())
        return QVariant();
    if (c.tipo == TipoColuna::Inteiro) {
        const double n = v.toDouble(-1);
        if (!v.isDouble() || n != std::floor(n) || n < 0 || n > 4294967295.0)
            throw ErroPedido(QStringLiteral("A coluna %1 aceita só um número inteiro de 0 a 4294967295.").arg(nome));
        return qint64(n);
    }
    if (!v.isString())
        throw ErroPedido(QStringLiteral("A coluna %1 aceita só texto.").arg(nome));
    const QString texto = v.toString();
    // Memo text skips the length and NUL checks and is stored as its UTF-8 bytes, a QByteArray
    // rather than a QString.
    if (c.tipo == TipoColuna::Memo)
        return texto.toUtf8();
    // The size is counted in UTF-16 code units, so a character outside the Basic Multilingual
    // Plane counts as two against tamanho.
    if (texto.size() > c.tamanho)
        throw ErroPedido(QStringLiteral("O valor da coluna %1 tem %2 caracteres; o máximo é %3.")
                             .arg(nome)
                             .arg(texto.size())
                             .arg(c.tamanho));
    if (texto.contains(QChar(0)))
        throw ErroPedido(QStringLiteral("A coluna %1 não aceita o caractere nulo.").arg(nome));
    return texto;
}

AlteracaoTemplate lerAlteracao(const QJsonValue &valor, int posicao)
{
    // An entry that is not an object becomes an empty object, so it fails on its missing "tipo".
    const QJsonObject a = valor.toObject();
    const QString tipo = a.value(QStringLiteral("tipo")).toString();
    AlteracaoTemplate alteracao;
    if (tipo == QLatin1String("alterar") || tipo == QLatin1String("excluir")) {
        alteracao.excluir = tipo == QLatin1String("excluir");
        // The ID is read under the table's key name. A missing or non-numeric value gives 0.
        // Fractions, values below 1 and values above 9e15 are refused, which keeps the number
        // exactly representable as a double before the cast to qint64.
        const double id = a.value(QLatin1String(kChaveTemplates)).toDouble(0);
        if (id < 1 || id != std::floor(id) || id > 9.0e15)
            throw ErroPedido(QStringLiteral("A alteração %1 não diz o ID do template a alterar.").arg(posicao));
        alteracao.id = qint64(id);
    } else if (tipo != QLatin1String("inserir")) {
        throw ErroPedido(
            QStringLiteral("A alteração %1 deve ser do tipo \"inserir\", \"alterar\" ou \"excluir\".").arg(posicao));
    }
    // A missing or non-object "valores" gives an empty list without error.
    const QJsonObject valores = a.value(QStringLiteral("valores")).toObject();
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        const ColunaTemplate *c = ColunaTemplatePorNome(it.key());
        if (!c)
            throw ErroPedido(QStringLiteral("Coluna desconhecida na tabela template: %1.").arg(it.key().left(100)));
        if (c->tipo == TipoColuna::Chave)
            throw ErroPedido(QStringLiteral("A coluna ID é atribuída pelo servidor e não pode ser gravada."));
        if (c->doServidor)
            throw ErroPedido(QStringLiteral("A coluna %1 é mantida pelo servidor e não pode ser gravada.")
                                 .arg(QLatin1String(c->nome)));
        // Column names are stored lowercased. They arrive in the order QJsonObject iterates its
        // keys, which is sorted by key.
        alteracao.valores.append({QString::fromLatin1(c->nome).toLower(), valorDaColuna(*c, it.value())});
    }
    return alteracao;
}

// Integers go out as JSON numbers, exact up to 2^53. Every other value, memo bytes included, goes
// out through QVariant::toString.
QJsonValue paraJson(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    if (v.typeId() == QMetaType::LongLong)
        return double(v.toLongLong());
    return v.toString();
}

// Catches every std::exception, ErroPedido included, and maps it with FalhaDaExcecao. The client
// gets the status and the text, while the log gets the operation name and the detail.
template <typename F>
RespostaDados atender(const char *operacao, F corpo)
{
    try {
        return corpo();
    } catch (const std::exception &e) {
        const FalhaHttp f = FalhaDaExcecao(e);
        Registrar(QStringLiteral("%1 (HTTP %2): %3").arg(QLatin1String(operacao)).arg(f.status).arg(f.detalhe));
        return ServicoDados::erro(f.status, f.texto);
    }
}

} // namespace

// The error body {"sucesso":false,"erro":texto} with the given status; the event service answers
// its errors with it too.
RespostaDados ServicoDados::erro(int status, const QString &texto)
{
    return {status, json({{QStringLiteral("sucesso"), false}, {QStringLiteral("erro"), texto}})};
}

RespostaDados ServicoDados::consulta(const QByteArray &pedido, const Usuario &)
{
    return atender("consulta", [&] {
        const QJsonObject o = lerObjeto(pedido);
        // A missing "sql" gives an empty string and is refused like any other SQL text.
        if (normalizada(o.value(QStringLiteral("sql")).toString()) != QLatin1String(kConsultaTemplates))
            throw ErroPedido(QStringLiteral("Consulta não atendida: este servidor responde só a \"%1\".")
                                 .arg(QLatin1String(kConsultaTemplates)));
        QJsonArray colunas;
        // Column metadata comes from the fixed column list, and each row's values are emitted by
        // position, so a row's i-th value belongs to the i-th column listed.
        for (const ColunaTemplate &c : ColunasTemplate())
            colunas.append(QJsonObject{{QStringLiteral("nome"), QLatin1String(c.nome)},
                                       {QStringLiteral("tipo"), QLatin1String(nomeTipo(c.tipo))},
                                       {QStringLiteral("tamanho"), c.tamanho}});
        QJsonArray linhas;
        for (const QVariantList &linha : armazem_.templates()) {
            QJsonArray valores;
            for (const QVariant &v : linha)
                valores.append(paraJson(v));
            linhas.append(valores);
        }
        Registrar(QStringLiteral("consulta: %1 templates").arg(linhas.size()));
        return RespostaDados{200, json({{QStringLiteral("sucesso"), true},
                                        {QStringLiteral("colunas"), colunas},
                                        {QStringLiteral("linhas"), linhas}})};
    });
}

RespostaDados ServicoDados::aplicar(const QByteArray &pedido, const Usuario &usuario)
{
    return atender("aplicar", [&] {
        const QJsonObject o = lerObjeto(pedido);
        // Both the table and the key name are compared exactly, case included.
        if (o.value(QStringLiteral("tabela")).toString() != QLatin1String(kTabelaTemplates))
            throw ErroPedido(QStringLiteral("Tabela desconhecida: só a tabela \"template\" pode ser alterada."));
        if (o.value(QStringLiteral("chave")).toString() != QLatin1String(kChaveTemplates))
            throw ErroPedido(QStringLiteral("A chave da tabela template é ID."));
        const QJsonArray lista = o.value(QStringLiteral("alteracoes")).toArray();
        QList<AlteracaoTemplate> alteracoes;
        // Positions in error messages are 1-based, so the first bad entry is reported as alteração
        // 1. Every entry is parsed before the store sees any of them, so one bad entry stops the
        // whole batch.
        for (qsizetype i = 0; i < lista.size(); ++i)
            alteracoes.append(lerAlteracao(lista.at(i), int(i + 1)));
        QJsonArray ids;
        // The owner and the timestamp come from the server, not the request. The IDs are answered
        // in the order the store returns them.
        for (qint64 id : armazem_.aplicarTemplates(alteracoes, usuario.emailMd5, QDateTime::currentSecsSinceEpoch()))
            ids.append(double(id));
        Registrar(QStringLiteral("aplicar: %1 alterações gravadas").arg(ids.size()));
        return RespostaDados{200, json({{QStringLiteral("sucesso"), true}, {QStringLiteral("ids"), ids}})};
    });
}
