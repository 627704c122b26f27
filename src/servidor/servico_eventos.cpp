/*
 * Serves three file events by name. SendReplicationFile takes a file, runs it through a stored
 * template into a temporary result, and stores both files under the sender. DownloadFile copies
 * one stored file back, either raw or as base64 inside a JSON body written to a temporary file.
 * FileList lists the sender's stored files as tab-separated lines. Parameters come from the query
 * string plus an optional JSON body, and a base64 file is decoded straight to disk. atender turns
 * every exception into a logged JSON error, and write failures in the temporary folder become
 * ErroEscrita rather than being blamed on the user's file.
 */
#include "servidor/servico_eventos.h"

#include "processamento/erro_processamento.h"
#include "templates/colunas_template.h"
#include "servidor/parametros_evento.h"
#include "servidor/processamento_template.h"
#include "servidor/registro.h"
#include "servidor/status_http.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray json(const QJsonObject &objeto) { return QJsonDocument(objeto).toJson(QJsonDocument::Compact); }

QString textoSemPasta()
{
    return QStringLiteral("A pasta temporária do servidor está cheia ou não aceita gravação; nada foi gravado. "
                          "Tente de novo mais tarde.");
}

// A temporary file of the server's, open for writing; throws when the folder refuses it.
std::unique_ptr<QTemporaryFile> novoTemporario()
{
    // QTemporaryFile removes its file when it is destroyed, so each file lives as long as the
    // smart pointer that holds it.
    auto arquivo = std::make_unique<QTemporaryFile>();
    if (!arquivo->open())
        throw ErroEscrita(textoSemPasta());
    return arquivo;
}

// Whether the temporary folder takes no more bytes now: a run that failed then failed for
// that, not for the user's file.
bool pastaTemporariaCheia()
{
    // Writes 64 KiB of zeros to a fresh temporary file and reports the folder full if opening,
    // writing or flushing fails. The probe file is removed when it goes out of scope.
    QTemporaryFile sonda;
    const QByteArray bloco(64 * 1024, '\0');
    return !sonda.open() || sonda.write(bloco) != bloco.size() || !sonda.flush();
}

void concluirEscrita(QFileDevice &arquivo)
{
    // The device's error state is checked as well as the flush, so a buffered write that failed
    // earlier is still caught.
    if (!arquivo.flush() || arquivo.error() != QFileDevice::NoError)
        throw ErroEscrita(textoSemPasta());
}

// The request's parameters; a JSON body is read from its file, and the file it carries
// (FileSend) decoded into arquivo when one is given.
ParametrosEvento parametros(const PedidoEvento &pedido, QIODevice *arquivo, qint64 limite)
{
    ParametrosEvento p;
    // A binary body is the file itself, so only a non-binary body is parsed for parameters. An
    // empty body file yields no parameters rather than an error.
    if (!pedido.corpoBinario && !pedido.arquivoCorpo.isEmpty()) {
        QFile corpo(pedido.arquivoCorpo);
        if (!corpo.open(QIODevice::ReadOnly))
            throw ErroEscrita(textoSemPasta());
        if (corpo.size() > 0)
            p = LerParametrosEvento(corpo, arquivo, limite);
    }
    // The query parameters are set after the body is parsed and replace whatever consulta that
    // produced.
    p.consulta = pedido.consulta;
    return p;
}

QString texto(const ParametrosEvento &p, QStringView nome)
{
    const std::optional<ValorParametro> v = p.valor(nome);
    // A value of type Outro counts as missing, the same as an absent parameter.
    return v && v->tipo != ValorParametro::Tipo::Outro ? v->texto : QString();
}

// A stored file's name: a line of the file list, so without control characters, and the
// name it was sent with, so valid UTF-8 (an invalid byte would become U+FFFD and different
// names the same one).
QString nomeArquivo(const ParametrosEvento &p)
{
    // Surrounding whitespace is trimmed before the checks, so "  a.csv " is stored as "a.csv".
    const QString nome = texto(p, u"Arquivo").trimmed();
    if (nome.isEmpty())
        throw ErroPedido(QStringLiteral("O pedido não diz o nome do arquivo (Arquivo)."));
    // The limit is counted in UTF-16 code units.
    if (nome.size() > 255)
        throw ErroPedido(QStringLiteral("Nome de arquivo longo demais (até 255 caracteres)."));
    for (qsizetype i = 0; i < nome.size(); ++i) {
        const QChar c = nome[i];
        if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            throw ErroPedido(QStringLiteral("Nome de arquivo inválido: não pode ter caracteres de controle "
                                            "(quebra de linha, tabulação…)."));
        // A lone surrogate, or a high surrogate not followed by a low one, is refused. A valid
        // pair is stepped over as one character.
        if (c == QChar::ReplacementCharacter
            || (c.isSurrogate() && !(c.isHighSurrogate() && i + 1 < nome.size() && nome[i + 1].isLowSurrogate())))
            throw ErroPedido(QStringLiteral("Nome de arquivo inválido: não está em UTF-8 válido."));
        if (c.isHighSurrogate())
            ++i;
    }
    return nome;
}

// IdTemplate: a whole decimal number (an ID) or a name; a number with a fraction names no
// template.
QString idTemplate(const ParametrosEvento &p)
{
    const std::optional<ValorParametro> v = p.valor(u"IdTemplate");
    QString id = v && v->tipo != ValorParametro::Tipo::Outro ? v->texto.trimmed() : QString();
    if (id.isEmpty())
        throw ErroPedido(QStringLiteral("O pedido não diz o template (IdTemplate)."));
    // Only a numeric parameter is treated as an ID and rewritten in plain decimal form. 12.5 fails
    // toLongLong and is refused, while a string parameter is passed to the store as it stands.
    if (v->tipo == ValorParametro::Tipo::Numero) {
        bool inteiro = false;
        const qint64 n = id.toLongLong(&inteiro);
        if (!inteiro || n < 1)
            throw ErroPedido(QStringLiteral("IdTemplate deve ser o ID do template (um número inteiro) ou o seu nome; "
                                            "\"%1\" não é nenhum dos dois.")
                                 .arg(id.left(64)));
        id = QString::number(n);
    }
    return id;
}

TTemplateVO paraTemplate(const QVariantList &linha)
{
    const auto colunas = ColunasTemplate();
    const auto valor = [&](const char *nome) {
        // Values are found by column name in the fixed column list and taken from the row at that
        // column's index. A name not in the list, or a row shorter than the list, gives an empty
        // string, and ID then reads as 0.
        for (size_t i = 0; i < colunas.size(); ++i)
            if (qstrcmp(colunas[i].nome, nome) == 0)
                return qsizetype(i) < linha.size() ? linha[qsizetype(i)].toString() : QString();
        return QString();
    };
    TTemplateVO t;
    t.Id = valor("ID").toInt();
    t.Nome = valor("NOME");
    t.FormatoEntrada = valor("FORMATO_ENTRADA");
    t.FormatoSaida = valor("FORMATO_SAIDA");
    t.NomeTabela = valor("NOME_TABELA");
    t.NomeNoRaiz = valor("NOME_NO_RAIZ");
    t.Separador = valor("SEPARADOR");
    t.Delimitador = valor("DELIMITADOR");
    t.Configuracoes = valor("CONFIGURACOES");
    t.InserirCampos = valor("INSERIR_CAMPOS");
    return t;
}

// The stored template the request names, fetched alone.
TTemplateVO templateDoPedido(ArmazemTemplates &armazem, const QString &idOuNome)
{
    const QList<QVariantList> achados = armazem.templatesPorIdOuNome(idOuNome);
    if (achados.isEmpty())
        throw ErroPedido(QStringLiteral("Não há template com o ID ou nome \"%1\" no servidor.").arg(idOuNome.left(200)),
                         CodigoErro::Inexistente);
    // Several matches are refused with Conflito, listing each row's first value as its ID so the
    // client can retry by ID.
    if (achados.size() > 1) {
        QStringList ids;
        for (const QVariantList &linha : achados)
            ids << linha.value(0).toString();
        throw ErroPedido(QStringLiteral("Há mais de um template chamado \"%1\" (IDs %2); use o ID.")
                             .arg(idOuNome.left(200), ids.join(QStringLiteral(", "))),
                         CodigoErro::Conflito);
    }
    return paraTemplate(achados.first());
}

// Writes what it is given as base64 to a file, in groups of three bytes.
class EscritorBase64 {
public:
    explicit EscritorBase64(QIODevice &destino) : destino_(destino) {}
    void escrever(const QByteArray &bytes)
    {
        pendente_ += bytes;
        // Only whole groups of three bytes are encoded now, because base64 of a partial group adds
        // padding. For example, 10 pending bytes write 9 of them as 12 characters and keep 1 for
        // the next call.
        const qsizetype inteiros = pendente_.size() - pendente_.size() % 3;
        gravar(pendente_.left(inteiros).toBase64());
        pendente_.remove(0, inteiros);
    }
    // Encodes the last 0 to 2 bytes with padding; it must be called once, after the final
    // escrever.
    void concluir() { gravar(pendente_.toBase64()); }

private:
    void gravar(const QByteArray &texto)
    {
        if (destino_.write(texto) != texto.size())
            throw ErroEscrita(textoSemPasta());
    }
    QIODevice &destino_;
    QByteArray pendente_;
};

// A QIODevice over EscritorBase64, for the store to copy a file into.
class DispositivoBase64 : public QIODevice {
public:
    // Opens itself write-only so that QIODevice::write accepts data. Each write goes straight to
    // the encoder and is reported as fully written; a failing file write surfaces as the
    // ErroEscrita the encoder throws.
    explicit DispositivoBase64(EscritorBase64 &escritor) : escritor_(escritor) { open(QIODevice::WriteOnly); }

protected:
    // Reading is refused with -1.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *dados, qint64 tamanho) override
    {
        escritor_.escrever(QByteArray(dados, qsizetype(tamanho)));
        return tamanho;
    }

private:
    EscritorBase64 &escritor_;
};

} // namespace

RespostaEvento ServicoEventos::atender(const QString &evento, const PedidoEvento &pedido)
{
    try {
        // Event names match case-insensitively, and an unknown name is answered as Inexistente.
        if (evento.compare(u"SendReplicationFile", Qt::CaseInsensitive) == 0)
            return enviar(pedido);
        if (evento.compare(u"DownloadFile", Qt::CaseInsensitive) == 0)
            return baixar(pedido);
        if (evento.compare(u"FileList", Qt::CaseInsensitive) == 0)
            return listar(pedido.usuario);
        throw ErroPedido(QStringLiteral("Evento desconhecido."), CodigoErro::Inexistente);
    } catch (const std::exception &e) {
        const FalhaHttp f = FalhaDaExcecao(e);
        // Only the first 40 characters of the event name are logged.
        Registrar(QStringLiteral("evento %1 (HTTP %2, %3): %4")
                      .arg(evento.left(40))
                      .arg(f.status)
                      .arg(pedido.origem, f.detalhe));
        // The error answer is JSON even when raw bytes were asked for.
        return {ServicoDados::erro(f.status, f.texto), {}};
    }
}

RespostaEvento ServicoEventos::enviar(const PedidoEvento &pedido)
{
    // The engine reads files: a file sent in base64 is decoded to one whose name is ours.
    std::unique_ptr<QTemporaryFile> decodificado;
    // For a JSON body, the FileSend parameter is decoded into this file while the parameters are
    // read. For a binary body, the stored body file is the input as it stands.
    if (!pedido.corpoBinario)
        decodificado = novoTemporario();
    const ParametrosEvento p = parametros(pedido, decodificado.get(), limiteUpload_);
    const QString nome = nomeArquivo(p);
    // The comparison ignores case, so "RETORNO.CSV" is refused too and a sent file never takes the
    // result's name.
    if (nome.compare(nomeRetorno(), Qt::CaseInsensitive) == 0)
        throw ErroPedido(QStringLiteral("O nome %1 é reservado para o resultado.").arg(nomeRetorno()));
    const QString id = idTemplate(p);
    QString entrada = pedido.arquivoCorpo;
    if (!pedido.corpoBinario) {
        // arquivoNoCorpo tells whether FileSend was present. Decoding has already happened, so
        // concluirEscrita only flushes the file and checks it.
        if (!p.arquivoNoCorpo)
            throw ErroPedido(QStringLiteral("O pedido não traz o arquivo (FileSend, em base64, ou o corpo binário)."));
        concluirEscrita(*decodificado);
        entrada = decodificado->fileName();
    }
    // The template is looked up only after the file name and IdTemplate have been checked and the
    // file decoded.
    const TTemplateVO modelo = templateDoPedido(templates_, id);
    const std::unique_ptr<QTemporaryFile> saida = novoTemporario();
    // A missing Locale passes an empty string to the engine.
    const std::optional<ValorParametro> locale = p.valor(u"Locale");
    const ResultadoTemplate r = ProcessarComTemplate(modelo, entrada, *saida, locale ? locale->texto : QString());
    // A result that could not be written is the server's failure, not the file's.
    if (saida->error() != QFileDevice::NoError || r.codigo == CodigoErro::Gravacao ||
        (!r.erro.isEmpty() && pastaTemporariaCheia()))
        throw ErroEscrita(textoSemPasta());
    // Out of memory in the engine is rethrown as std::bad_alloc, so it reaches atender as an
    // allocation failure rather than a processing error.
    if (r.codigo == CodigoErro::SemMemoria)
        throw std::bad_alloc();
    // Any other engine error is reported as ErroProcessamento carrying the engine's text.
    if (!r.erro.isEmpty())
        throw ErroProcessamento(r.erro);
    concluirEscrita(*saida);
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    // Both records carry the template ID, the same moment and the path of the file to store from.
    // The sent file comes first and the result second under the reserved name, and both are
    // written in one call.
    ArquivoGuardado enviado{nome, modelo.Id, 0, agora, {}, entrada};
    ArquivoGuardado retorno{nomeRetorno(), modelo.Id, 0, agora, {}, saida->fileName()};
    armazem_.gravarArquivos(pedido.usuario.emailMd5, {enviado, retorno});
    Registrar(QStringLiteral("SendReplicationFile: %1 bytes, template %2, %3 registros")
                  .arg(QFileInfo(entrada).size())
                  .arg(modelo.Id)
                  .arg(r.registros));
    // %L1 formats the count with the locale's digit grouping.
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
    // A download carries no file, so no decoding target is given.
    const ParametrosEvento p = parametros(pedido, nullptr, limiteUpload_);
    const QString nome = nomeArquivo(p);
    // Built in advance because both paths throw it when the store has no such file for this user.
    const ErroPedido desconhecido(QStringLiteral("Não há arquivo chamado \"%1\" no servidor.").arg(nome),
                                  CodigoErro::Inexistente);
    // A shared_ptr, because the answer hands this file on in RespostaEvento::arquivo to be
    // streamed.
    std::shared_ptr<QTemporaryFile> arquivo = novoTemporario();
    if (pedido.respostaBinaria) {
        if (!armazem_.copiarArquivo(pedido.usuario.emailMd5, nome, *arquivo))
            throw desconhecido;
        concluirEscrita(*arquivo);
        Registrar(QStringLiteral("DownloadFile: %1 bytes").arg(arquivo->size()));
        // No dados answer: the body is streamed from the file with the default octet-stream type.
        return {{}, arquivo};
    }
    // The JSON form, written to disk a part at a time: {"sucesso":true,"Result":"<base64>"}.
    EscritorBase64 base64(*arquivo);
    // The JSON wrapper is written by hand so the base64 text can follow without building the
    // document in memory. Base64 needs no escaping inside a JSON string.
    const QByteArray inicio = R"({"sucesso":true,"Result":")";
    if (arquivo->write(inicio) != inicio.size())
        throw ErroEscrita(textoSemPasta());
    DispositivoBase64 dispositivo(base64);
    if (!armazem_.copiarArquivo(pedido.usuario.emailMd5, nome, dispositivo))
        throw desconhecido;
    // Writes the final partial group, so the file now holds exactly the base64 of the stored file
    // after the prefix.
    base64.concluir();
    if (arquivo->write("\"}") != 2)
        throw ErroEscrita(textoSemPasta());
    concluirEscrita(*arquivo);
    Registrar(QStringLiteral("DownloadFile: resposta JSON de %1 bytes").arg(arquivo->size()));
    return {{}, arquivo, "application/json"};
}

RespostaEvento ServicoEventos::listar(const Usuario &usuario)
{
    QString texto;
    // Each line holds the name, template ID, size and UTC time in ISO form, tab-separated and
    // ending in a newline. Names cannot break this layout because nomeArquivo refuses control
    // characters. With no files, the result is an empty string.
    for (const ArquivoGuardado &a : armazem_.arquivos(usuario.emailMd5))
        texto += QStringLiteral("%1\t%2\t%3\t%4\n")
                     .arg(a.nome)
                     .arg(a.idTemplate)
                     .arg(a.tamanho)
                     .arg(QDateTime::fromSecsSinceEpoch(a.momento, Qt::UTC).toString(Qt::ISODate));
    return {{200, json({{QStringLiteral("sucesso"), true}, {QStringLiteral("result"), texto}})}, {}};
}
