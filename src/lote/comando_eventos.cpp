// plandora-lote enviar, baixar and arquivos: a file sent to the server's events for a
// stored template, the result fetched back, and the list of the files kept there.

#include "lote/aplicacao_rede.h"
#include "lote/carga_entrada.h"
#include "templates/conexao_eventos.h"
#include "lote/lote_comum.h"
#include "entrada/nome_arquivo.h"
#include "nucleo/gravacao_ao_lado.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kRetorno = QStringLiteral("retorno.csv");

// Default name fetched when `baixar` gets no name, and also the local file it is saved to.
template <typename F>
int comServidor(F chamada)
{
    AplicacaoRede aplicacao;
    try {
        return chamada();
    } catch (const ErroDados &e) {
        return falhaDoServidor(e);
    }
}

} // namespace

int comandoEnviar(const QStringList &argumentos)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {QStringLiteral("--template"), QStringLiteral("--nome")}, {}, lidos, motivo,
                       QStringLiteral("falta o ARQUIVO a enviar")))
        return usoErrado(motivo);
    const QString modelo = lidos.valor(QStringLiteral("--template"));
    if (modelo.isEmpty())
        return usoErrado("falta --template ID|NOME");
    // With "-" there is no file name to send under, so the name defaults to "entrada-padrao";
    // otherwise it is a readable form of the file's own name. Either way, --nome overrides it.
    const bool entradaPadrao = lidos.arquivo == QLatin1String("-");
    const QString nome = lidos.valor(QStringLiteral("--nome"), entradaPadrao ? QStringLiteral("entrada-padrao")
                                                                             : NomeArquivoLegivel(QFileInfo(lidos.arquivo).fileName()));
    QString caminho = lidos.arquivo;
    // A "-" path is replaced here so the QFile below can open it; on false the command exits with
    // status 1 at once.
    if (!ResolverEntradaPadrao(caminho))
        return 1;
    const CaminhoParaAbrir aberto(caminho); // a name that is no UTF-8 opens as well
    QFile arquivo(aberto.caminho());
    if (!arquivo.open(QIODevice::ReadOnly)) {
        // The message names the file as it was given, not the path it was resolved to.
        escreverErroArquivo(lidos.arquivo, QStringLiteral("não foi possível ler o arquivo: ") + arquivo.errorString());
        return 1;
    }
    // The server's answer is printed as one UTF-8 line; a failed write gives status 1.
    return comServidor([&] {
        const QString resultado = ConexaoEventos().enviar(nome, arquivo, modelo);
        return escreverSaida((resultado + QLatin1Char('\n')).toUtf8()) ? 0 : 1;
    });
}

int comandoBaixar(const QStringList &argumentos)
{
    // The name is optional: without one, the latest result.
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {QStringLiteral("-o")}, {}, lidos, motivo, {}))
        return usoErrado(motivo);
    const QString nome = lidos.arquivo.isEmpty() ? kRetorno : lidos.arquivo;
    // The default target is only the last part of the name, so "a/b.csv" is saved as b.csv in the
    // current folder.
    const QString destino = lidos.valor(QStringLiteral("-o"), QFileInfo(nome).fileName());
    return comServidor([&] {
        // To standard output, the whole download is first held in memory and then written in one
        // go.
        if (destino == u"-") {
            const QByteArray bytes = ConexaoEventos().baixar(nome);
            return escreverSaida(bytes) ? 0 : 1;
        }
        // Written as it arrives, and kept only once all of it came: a failed download
        // leaves no half file.
        ArquivoParaGravar arquivo(destino);
        if (!arquivo.open(QIODevice::WriteOnly)) {
            escreverErroArquivo(destino,
                                QStringLiteral("não foi possível gravar o arquivo: ") + arquivo.errorString());
            return 1;
        }
        ConexaoEventos().baixar(nome, arquivo);
        // The size is read before commit so the message reports the bytes written in this run.
        const qint64 tamanho = arquivo.size();
        if (!arquivo.commit()) {
            escreverErroArquivo(destino,
                                QStringLiteral("não foi possível gravar o arquivo: ") + arquivo.errorString());
            return 1;
        }
        escreverErroArquivo(destino, QStringLiteral("download concluído (%1 bytes).").arg(tamanho));
        return 0;
    });
}

int comandoArquivos(const QStringList &argumentos)
{
    // Any argument at all is a usage error.
    if (!argumentos.isEmpty())
        return usoErrado("arquivos não recebe argumentos");
    return comServidor([] { return escreverSaida(ConexaoEventos().listar().toUtf8()) ? 0 : 1; });
}
