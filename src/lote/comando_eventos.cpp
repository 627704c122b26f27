// plandora-lote enviar, baixar and arquivos: a file sent to the server's events for a
// stored template, the result fetched back, and the list of the files kept there.

#include "lote/aplicacao_rede.h"
#include "templates/conexao_eventos.h"
#include "lote/lote_comum.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kRetorno = QStringLiteral("retorno.csv");

template <typename F>
int comServidor(F chamada)
{
    AplicacaoRede aplicacao;
    try {
        return chamada();
    } catch (const ErroDados &e) {
        escreverErro(e.mensagem());
        return 1;
    }
}

} // namespace

int comandoEnviar(const QStringList &argumentos)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {QStringLiteral("--template")}, {}, lidos, motivo))
        return usoErrado(motivo);
    if (lidos.arquivo.isEmpty())
        return usoErrado("falta o arquivo a enviar");
    const QString modelo = lidos.valor(QStringLiteral("--template"));
    if (modelo.isEmpty())
        return usoErrado("falta --template ID|NOME");
    QFile arquivo(lidos.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        escreverErro(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(lidos.arquivo, arquivo.errorString()));
        return 1;
    }
    const QByteArray conteudo = arquivo.readAll();
    return comServidor([&] {
        const QString resultado = ConexaoEventos().enviar(QFileInfo(lidos.arquivo).fileName(), conteudo, modelo);
        return escreverSaida((resultado + QLatin1Char('\n')).toUtf8()) ? 0 : 1;
    });
}

int comandoBaixar(const QStringList &argumentos)
{
    // The name is optional: without one, the latest result.
    QStringList comNome = argumentos;
    const qsizetype opcoes = argumentos.count(QStringLiteral("-o")) * 2;
    if (argumentos.size() <= opcoes)
        comNome.append(kRetorno);
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(comNome, {QStringLiteral("-o")}, {}, lidos, motivo))
        return usoErrado(motivo);
    const QString nome = lidos.arquivo;
    const QString destino = lidos.valor(QStringLiteral("-o"), QFileInfo(nome).fileName());
    return comServidor([&] {
        const QByteArray bytes = ConexaoEventos().baixar(nome);
        if (destino == u"-")
            return escreverSaida(bytes) ? 0 : 1;
        // Written whole or not at all: a failed download leaves no half file.
        QSaveFile arquivo(destino);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit()) {
            escreverErro(
                QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(destino, arquivo.errorString()));
            return 1;
        }
        escreverErro(QStringLiteral("Download concluído: %1 (%2 bytes).").arg(destino).arg(bytes.size()));
        return 0;
    });
}

int comandoArquivos(const QStringList &argumentos)
{
    if (!argumentos.isEmpty())
        return usoErrado("arquivos não recebe argumentos");
    return comServidor([] { return escreverSaida(ConexaoEventos().listar().toUtf8()) ? 0 : 1; });
}
