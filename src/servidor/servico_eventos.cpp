#include "servidor/servico_eventos.h"

#include "templates/colunas_template.h"
#include "servidor/processamento_template.h"
#include "servidor/registro.h"
#include "nucleo/erro.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

struct Recusa {
    int status;
    QString texto;
};

QByteArray json(const QJsonObject &objeto) { return QJsonDocument(objeto).toJson(QJsonDocument::Compact); }

// The request's parameters, by name in any case: the JSON body's first, then the query
// string's.
class Parametros {
public:
    explicit Parametros(const PedidoEvento &pedido) : consulta_(pedido.consulta)
    {
        if (pedido.json.isEmpty())
            return;
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(pedido.json, &erro);
        if (erro.error != QJsonParseError::NoError || !doc.isObject())
            throw Recusa{400, QStringLiteral("Pedido inválido: o corpo deve ser um objeto JSON em UTF-8.")};
        objeto_ = doc.object();
    }
    QJsonValue valor(const char *nome) const
    {
        for (auto it = objeto_.begin(); it != objeto_.end(); ++it)
            if (it.key().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                return it.value();
        for (const auto &[chave, texto] : consulta_)
            if (chave.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                return texto;
        return QJsonValue::Undefined;
    }
    QString texto(const char *nome) const
    {
        const QJsonValue v = valor(nome);
        if (v.isDouble())
            return QString::number(v.toDouble(), 'f', 0);
        return v.toString();
    }

private:
    QJsonObject objeto_;
    QList<QPair<QString, QString>> consulta_;
};

QString nomeArquivo(const Parametros &p)
{
    const QString nome = p.texto("Arquivo").trimmed();
    if (nome.isEmpty())
        throw Recusa{400, QStringLiteral("O pedido não diz o nome do arquivo (Arquivo).")};
    if (nome.size() > 255 || nome.contains(QChar(0)))
        throw Recusa{400, QStringLiteral("Nome de arquivo inválido.")};
    return nome;
}

// The stored template whose ID is idOuNome, else the only one of that name.
TTemplateVO templateDoPedido(Armazem &armazem, const QString &idOuNome)
{
    const auto colunas = ColunasTemplate();
    const auto indice = [&](const char *nome) {
        for (size_t i = 0; i < colunas.size(); ++i)
            if (qstrcmp(colunas[i].nome, nome) == 0)
                return qsizetype(i);
        return qsizetype(-1);
    };
    const auto valor = [&](const QVariantList &linha, const char *nome) {
        const qsizetype i = indice(nome);
        return i >= 0 && i < linha.size() ? linha[i].toString() : QString();
    };
    QList<TTemplateVO> achados;
    for (const QVariantList &linha : armazem.templates()) {
        const bool mesmoId = valor(linha, "ID") == idOuNome;
        if (!mesmoId && valor(linha, "NOME").compare(idOuNome, Qt::CaseInsensitive) != 0)
            continue;
        TTemplateVO t;
        t.Id = valor(linha, "ID").toInt();
        t.Nome = valor(linha, "NOME");
        t.FormatoEntrada = valor(linha, "FORMATO_ENTRADA");
        t.FormatoSaida = valor(linha, "FORMATO_SAIDA");
        t.NomeTabela = valor(linha, "NOME_TABELA");
        t.NomeNoRaiz = valor(linha, "NOME_NO_RAIZ");
        t.Separador = valor(linha, "SEPARADOR");
        t.Delimitador = valor(linha, "DELIMITADOR");
        t.Configuracoes = valor(linha, "CONFIGURACOES");
        t.InserirCampos = valor(linha, "INSERIR_CAMPOS");
        if (mesmoId)
            return t;
        achados.append(t);
    }
    if (achados.size() == 1)
        return achados.first();
    throw Recusa{404,
                 achados.isEmpty()
                     ? QStringLiteral("Não há template com o ID ou nome \"%1\" no servidor.").arg(idOuNome.left(200))
                     : QStringLiteral("Há mais de um template chamado \"%1\"; use o ID.").arg(idOuNome.left(200))};
}

} // namespace

RespostaEvento ServicoEventos::atender(const QString &evento, const PedidoEvento &pedido)
{
    try {
        if (evento.compare(u"SendReplicationFile", Qt::CaseInsensitive) == 0)
            return enviar(pedido);
        if (evento.compare(u"DownloadFile", Qt::CaseInsensitive) == 0)
            return baixar(pedido);
        if (evento.compare(u"FileList", Qt::CaseInsensitive) == 0)
            return listar(pedido.usuario);
        throw Recusa{404, QStringLiteral("Evento desconhecido.")};
    } catch (const Recusa &r) {
        Registrar(QStringLiteral("evento recusado: %1").arg(r.texto));
        return {ServicoDados::erro(r.status, r.texto), {}};
    } catch (const std::bad_alloc &) {
        Registrar(QStringLiteral("evento sem memória"));
        return {ServicoDados::erro(500, TextoSemMemoria()), {}};
    } catch (const std::exception &e) {
        Registrar(QStringLiteral("evento falhou: %1").arg(QString::fromUtf8(e.what())));
        return {ServicoDados::erro(500, QStringLiteral("Falha no banco de dados do servidor; nada foi gravado. "
                                                       "Tente de novo mais tarde.")),
                {}};
    }
}

RespostaEvento ServicoEventos::enviar(const PedidoEvento &pedido)
{
    const Parametros p(pedido);
    const QString nome = nomeArquivo(p);
    if (nome.compare(nomeRetorno(), Qt::CaseInsensitive) == 0)
        throw Recusa{400, QStringLiteral("O nome %1 é reservado para o resultado.").arg(nomeRetorno())};
    const QString idTemplate = p.texto("IdTemplate").trimmed();
    if (idTemplate.isEmpty())
        throw Recusa{400, QStringLiteral("O pedido não diz o template (IdTemplate).")};

    // The engine reads files: a file sent in base64 is decoded to one whose name is ours.
    QTemporaryFile decodificado;
    QString entrada = pedido.arquivoEnviado;
    if (entrada.isEmpty()) {
        const QJsonValue fileSend = p.valor("FileSend");
        if (!fileSend.isString())
            throw Recusa{400, QStringLiteral("O pedido não traz o arquivo (FileSend, em base64, ou o corpo binário).")};
        const auto bytes =
            QByteArray::fromBase64Encoding(fileSend.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (bytes.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            throw Recusa{400, QStringLiteral("O arquivo enviado (FileSend) não está em base64.")};
        if (bytes.decoded.size() > limiteUpload_)
            throw Recusa{413, QStringLiteral("Arquivo grande demais (limite de %1 bytes).").arg(limiteUpload_)};
        if (!decodificado.open() || decodificado.write(bytes.decoded) != bytes.decoded.size() || !decodificado.flush())
            throw Recusa{500, QStringLiteral("Não foi possível guardar o arquivo para processá-lo: %1")
                                  .arg(decodificado.errorString())};
        entrada = decodificado.fileName();
    }
    const TTemplateVO modelo = templateDoPedido(armazem_, idTemplate);
    QTemporaryFile saida;
    if (!saida.open())
        throw Recusa{500, QStringLiteral("Não foi possível criar o arquivo do resultado: %1").arg(saida.errorString())};
    const ResultadoTemplate r = ProcessarComTemplate(modelo, entrada, saida, p.texto("Locale"));
    if (!r.erro.isEmpty())
        throw Recusa{422, r.erro};
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    ArquivoGuardado enviado{nome, modelo.Id, 0, agora, {}, entrada};
    ArquivoGuardado retorno{nomeRetorno(), modelo.Id, 0, agora, {}, saida.fileName()};
    armazem_.gravarArquivos(pedido.usuario.emailMd5, {enviado, retorno});
    Registrar(QStringLiteral("SendReplicationFile: %1 bytes, template %2, %3 registros")
                  .arg(QFileInfo(entrada).size())
                  .arg(modelo.Id)
                  .arg(r.registros));
    const QString resultado = QStringLiteral("%L1 registros processados com o template \"%2\" (ID %3); "
                                             "o resultado está em %4.")
                                  .arg(r.registros)
                                  .arg(modelo.Nome)
                                  .arg(modelo.Id)
                                  .arg(nomeRetorno());
    return {{200, json({{QStringLiteral("sucesso"), true}, {QStringLiteral("Result"), resultado}})}, {}};
}

RespostaEvento ServicoEventos::baixar(const PedidoEvento &pedido)
{
    const Parametros p(pedido);
    const QString nome = nomeArquivo(p);
    const Recusa desconhecido{404, QStringLiteral("Não há arquivo chamado \"%1\" no servidor.").arg(nome)};
    if (pedido.respostaBinaria) {
        auto arquivo = std::make_shared<QTemporaryFile>();
        if (!arquivo->open())
            throw Recusa{500, QStringLiteral("Não foi possível preparar o arquivo: %1").arg(arquivo->errorString())};
        if (!armazem_.copiarArquivo(pedido.usuario.emailMd5, nome, *arquivo))
            throw desconhecido;
        if (!arquivo->flush())
            throw Recusa{500, QStringLiteral("Não foi possível preparar o arquivo: %1").arg(arquivo->errorString())};
        Registrar(QStringLiteral("DownloadFile: %1 bytes").arg(arquivo->size()));
        return {{}, arquivo};
    }
    const std::optional<QByteArray> bytes = armazem_.arquivo(pedido.usuario.emailMd5, nome);
    if (!bytes)
        throw desconhecido;
    Registrar(QStringLiteral("DownloadFile: %1 bytes").arg(bytes->size()));
    return {{200, json({{QStringLiteral("sucesso"), true},
                        {QStringLiteral("Result"), QString::fromLatin1(bytes->toBase64())}})},
            {}};
}

RespostaEvento ServicoEventos::listar(const Usuario &usuario)
{
    QString texto;
    for (const ArquivoGuardado &a : armazem_.arquivos(usuario.emailMd5))
        texto += QStringLiteral("%1\t%2\t%3\t%4\n")
                     .arg(a.nome)
                     .arg(a.idTemplate)
                     .arg(a.tamanho)
                     .arg(QDateTime::fromSecsSinceEpoch(a.momento, Qt::UTC).toString(Qt::ISODate));
    return {{200, json({{QStringLiteral("sucesso"), true}, {QStringLiteral("result"), texto}})}, {}};
}
