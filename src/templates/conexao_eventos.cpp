#include "templates/conexao_eventos.h"

#include "servicos/chamada_http.h"
#include "servicos/servico_usuario.h"

#include <algorithm>

namespace {

// A download of the largest file the server takes, in base64 inside JSON.
constexpr qint64 kLimiteResposta = qint64(1536) * 1024 * 1024;

const QString kDescricao = QStringLiteral("servidor de eventos");

QString caminho(const char *evento) { return QStringLiteral("/eventos/") + QLatin1String(evento); }

} // namespace

ConexaoEventos::ConexaoEventos()
    : conexao_(qEnvironmentVariable("PLANDORA_EVENTOS_URL", QStringLiteral("http://localhost:8136")),
               std::max(60, TempoLimiteChamadaMs() / 1000))
{
}

QString ConexaoEventos::enviar(const QString &nome, const QByteArray &conteudo, const QString &idTemplate) const
{
    const QJsonObject r = conexao_.pedirEm(caminho("SendReplicationFile"),
                                           {{QStringLiteral("Arquivo"), nome},
                                            {QStringLiteral("Diretorio"), QString()},
                                            {QStringLiteral("IdTemplate"), idTemplate},
                                            {QStringLiteral("FileSend"), QString::fromLatin1(conteudo.toBase64())}},
                                           kDescricao, kLimiteResposta);
    return r.value(QStringLiteral("Result")).toString();
}

QByteArray ConexaoEventos::baixar(const QString &nome) const
{
    const QJsonObject r =
        conexao_.pedirEm(caminho("DownloadFile"), {{QStringLiteral("Arquivo"), nome}}, kDescricao, kLimiteResposta);
    const auto bytes = QByteArray::fromBase64Encoding(r.value(QStringLiteral("Result")).toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        throw ErroDados(
            QStringLiteral("Resposta inesperada do %1 em %2: o arquivo não veio em base64.").arg(kDescricao, url()));
    return *bytes;
}

QString ConexaoEventos::listar() const
{
    return conexao_.pedirEm(caminho("FileList"), {}, kDescricao, kLimiteResposta)
        .value(QStringLiteral("result"))
        .toString();
}
