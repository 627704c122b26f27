/*
 * Builds the web page's JSON answers and downloads for templates and stored files. Template rows
 * come from armazem_.templates() as value lists, and LinhaTemplate reads them by column name.
 * Sending and fetching a file go through ServicoEventos, and doEvento turns the service's answer
 * into the page's. For a stored result, nomeParaBaixar picks the name the file is offered under,
 * and TipoDoArquivo and DisposicaoAnexo build the download headers from that name.
 */
#include "servidor/web/arquivos_web.h"

#include "layout/mascara_formatacao.h"
#include "layout/tabela_mapeamento.h"
#include "templates/colunas_template.h"
#include "templates/texto_grade.h"
#include "servidor/web/resposta_web.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

// A stored template's values by column name.
class LinhaTemplate {
public:
    // Holds a reference, not a copy, so a LinhaTemplate must not outlive the list it was built on.
    // In the loops below, each one lives for a single iteration.
    explicit LinhaTemplate(const QVariantList &valores) : valores_(valores) {}
    QVariant valor(const char *nome) const
    {
        // A column's position in ColunasTemplate() is its index in valores_. An unknown name, or a
        // row shorter than the column list, gives a null QVariant.
        const auto colunas = ColunasTemplate();
        for (size_t i = 0; i < colunas.size(); ++i)
            if (qstrcmp(colunas[i].nome, nome) == 0)
                return qsizetype(i) < valores_.size() ? valores_[qsizetype(i)] : QVariant();
        return {};
    }
    QJsonValue json(const char *nome) const
    {
        const QVariant v = valor(nome);
        if (v.isNull())
            return QJsonValue::Null;
        // Only 64-bit integers become JSON numbers, as doubles. Every other non-null value is sent
        // as text.
        if (v.typeId() == QMetaType::LongLong)
            return double(v.toLongLong());
        return v.toString();
    }

private:
    const QVariantList &valores_;
};

// The event service's answer as the page's: its text, or its refusal.
RespostaWeb doEvento(const RespostaDados &dados, QJsonObject extra = {})
{
    // The body must be a JSON object even on failure, because its erro field carries the refusal
    // text. Anything else is reported as 500.
    const auto objeto = LerObjetoJson(dados.corpo);
    if (!objeto)
        return RespostaErro(500, QStringLiteral("Resposta inesperada do serviço de arquivos."));
    // The service's own status is passed on to the page.
    if (dados.status != 200)
        return RespostaErro(dados.status, objeto->value(QStringLiteral("erro")).toString());
    // The keys of extra are kept, and ok and mensagem are added to them, mensagem taken from the
    // service's Result field.
    extra.insert(QStringLiteral("ok"), true);
    extra.insert(QStringLiteral("mensagem"), objeto->value(QStringLiteral("Result")).toString());
    return RespostaJson(200, extra);
}

// The sample of a mapping row as the output will hold it: the stored one, else the input's
// sample through the row's mask (a new field's "mask" is its constant).
QString amostraFormatada(const TabelaMapeamento &tabela, int linha)
{
    // Column 4 holds the stored sample, column 3 the mask and column 2 the input's sample.
    const QString guardada = tabela.celula(4, linha);
    const QString mascara = tabela.celula(3, linha);
    if (!guardada.isEmpty())
        return guardada;
    // A new field is marked in column 0. Its mask column holds the constant itself, which is
    // therefore its sample.
    if (tabela.celula(0, linha) == kMarcadorNovo)
        return mascara;
    // If AplicarFormatacao throws on a mask, only that sample is left empty, and the whole answer
    // does not fail.
    try {
        return mascara.isEmpty() ? tabela.celula(2, linha) : AplicarFormatacao(mascara, tabela.celula(2, linha));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QByteArray TipoDoArquivo(const QString &nome)
{
    // Matched against the lower-cased last suffix, so REPORT.CSV gives text/csv. An unknown or
    // missing extension falls through to application/octet-stream.
    static const QList<QPair<QString, QByteArray>> tipos = {
        {"csv", "text/csv"},         {"txt", "text/plain"},
        {"sql", "application/sql"},  {"json", "application/json"},
        {"xml", "application/xml"},  {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    };
    const QString extensao = QFileInfo(nome).suffix().toLower();
    for (const auto &[e, tipo] : tipos)
        if (e == extensao)
            return tipo;
    return "application/octet-stream";
}

QByteArray DisposicaoAnexo(const QString &nome)
{
    QByteArray ascii;
    // Each character outside printable ASCII, and each quote or backslash that would break the
    // quoted name, becomes '_'. The exact name follows in filename*, percent-encoded from UTF-8.
    // Example: relatório.csv gives filename="relat_rio.csv".
    for (QChar c : nome)
        ascii += c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\' ? char(c.unicode()) : '_';
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(nome);
}

RespostaWeb ArquivosWeb::templates()
{
    QJsonArray lista;
    // A column name not found in ColunasTemplate would come out as JSON null.
    for (const QVariantList &valores : armazem_.templates()) {
        const LinhaTemplate t(valores);
        lista.append(QJsonObject{{QStringLiteral("id"), t.json("ID")},
                                 {QStringLiteral("nome"), t.json("NOME")},
                                 {QStringLiteral("dono"), t.json("DONO")},
                                 {QStringLiteral("alterado"), t.json("ALTERADO_EM")},
                                 {QStringLiteral("entrada"), t.json("FORMATO_ENTRADA")},
                                 {QStringLiteral("saida"), t.json("FORMATO_SAIDA")}});
    }
    return RespostaJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("templates"), lista}});
}

RespostaWeb ArquivosWeb::mapeamento(const QString &id)
{
    // A linear scan of every template, comparing the id as text.
    for (const QVariantList &valores : armazem_.templates()) {
        const LinhaTemplate t(valores);
        if (t.valor("ID").toString() != id)
            continue;
        TabelaMapeamento tabela;
        LerTextoGrade(t.valor("CONFIGURACOES").toString(), tabela);
        // Row 0 holds the captions; each later row is one output field.
        QJsonArray campos;
        for (int linha = 1; linha < tabela.rowCount(); ++linha)
            campos.append(QJsonArray{tabela.celula(0, linha), tabela.celula(1, linha), tabela.celula(3, linha),
                                     amostraFormatada(tabela, linha)});
        return RespostaJson(200, {{QStringLiteral("ok"), true},
                                  {QStringLiteral("nome"), t.json("NOME")},
                                  {QStringLiteral("entrada"), t.json("FORMATO_ENTRADA")},
                                  {QStringLiteral("saida"), t.json("FORMATO_SAIDA")},
                                  {QStringLiteral("campos"), campos}});
    }
    // Reached when no stored template has this id, which includes any id that is not a number.
    return RespostaErro(404, QStringLiteral("Este template não existe mais no servidor."));
}

RespostaWeb ArquivosWeb::enviar(const PedidoWeb &pedido, const Usuario &usuario)
{
    const QString idTemplate = pedido.parametro("template");
    // Only a positive decimal of at most 18 digits passes. This fits in a qint64 and rules out 0
    // and leading zeros before the event service sees the id.
    if (!QRegularExpression(QStringLiteral("^[1-9][0-9]{0,17}$")).match(idTemplate).hasMatch())
        return RespostaErro(400, QStringLiteral("Escolha um template."));
    PedidoEvento evento;
    evento.consulta = {{QStringLiteral("Arquivo"), pedido.parametro("nome")},
                       {QStringLiteral("IdTemplate"), idTemplate}};
    evento.arquivoCorpo = pedido.arquivoCorpo;
    // The uploaded body is handed over as raw bytes, not as text.
    evento.corpoBinario = true;
    evento.origem = pedido.origem;
    evento.usuario = usuario;
    const RespostaEvento r = eventos_.atender(QStringLiteral("SendReplicationFile"), evento);
    QJsonObject resultado;
    // The result is found by the fixed name nomeRetorno() among the user's files. With several
    // matches the last one wins, and with none resultado stays an empty object.
    for (const ArquivoGuardado &a : armazem_.arquivos(usuario.emailMd5))
        if (a.nome == ServicoEventos::nomeRetorno())
            resultado = {{QStringLiteral("nome"), a.nome},
                         {QStringLiteral("baixarComo"), nomeParaBaixar(a)},
                         {QStringLiteral("tamanho"), double(a.tamanho)}};
    return doEvento(r.dados, {{QStringLiteral("resultado"), resultado}});
}

RespostaWeb ArquivosWeb::listar(const Usuario &usuario)
{
    QJsonArray lista;
    for (const ArquivoGuardado &a : armazem_.arquivos(usuario.emailMd5))
        lista.append(QJsonObject{{QStringLiteral("nome"), a.nome},
                                 {QStringLiteral("template"), double(a.idTemplate)},
                                 {QStringLiteral("tamanho"), double(a.tamanho)},
                                 {QStringLiteral("momento"), double(a.momento)}});
    return RespostaJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("arquivos"), lista}});
}

RespostaWeb ArquivosWeb::baixar(const QString &nome, const Usuario &usuario)
{
    PedidoEvento evento;
    evento.consulta = {{QStringLiteral("Arquivo"), nome}};
    // Asks for the file itself. Without r.arquivo the service refused, and its JSON answer is
    // passed on instead.
    evento.respostaBinaria = true;
    evento.usuario = usuario;
    const RespostaEvento r = eventos_.atender(QStringLiteral("DownloadFile"), evento);
    if (!r.arquivo)
        return doEvento(r.dados);
    QString comoBaixar = nome;
    // The download name comes from the user's stored file record. A name not found there is
    // offered as it was requested.
    for (const ArquivoGuardado &a : armazem_.arquivos(usuario.emailMd5))
        if (a.nome == nome)
            comoBaixar = nomeParaBaixar(a);
    RespostaWeb resposta;
    resposta.arquivo = r.arquivo;
    resposta.tipo = TipoDoArquivo(comoBaixar);
    resposta.acrescentar("Content-Disposition", DisposicaoAnexo(comoBaixar));
    return resposta;
}

QString ArquivosWeb::nomeParaBaixar(const ArquivoGuardado &arquivo)
{
    // The result keeps its one stored name whatever it holds: an SQL template's statements
    // are offered as .sql, so that the browser and the desktop open them as such.
    if (arquivo.nome != ServicoEventos::nomeRetorno())
        return arquivo.nome;
    for (const QVariantList &valores : armazem_.templates()) {
        const LinhaTemplate t(valores);
        // Example: a result whose template has FORMATO_SAIDA SQL, stored as a.b.txt, is offered as
        // a.b.sql, because completeBaseName keeps everything before the last dot.
        if (t.valor("ID").toLongLong() == arquivo.idTemplate && t.valor("FORMATO_SAIDA").toString() == u"SQL")
            return QFileInfo(arquivo.nome).completeBaseName() + QStringLiteral(".sql");
    }
    return arquivo.nome;
}

RespostaWeb ArquivosWeb::remover(const QJsonObject &dados, const Usuario &usuario)
{
    const QString nome = dados.value(QStringLiteral("nome")).toString();
    // An empty name is refused without asking the store. Both an empty name and a name the user
    // does not own get the same 404.
    if (nome.isEmpty() || !web_.removerArquivo(usuario.emailMd5, nome))
        return RespostaErro(404, QStringLiteral("Não há arquivo seu com este nome no servidor."));
    return RespostaOk(QStringLiteral("Arquivo removido."));
}
