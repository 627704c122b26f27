// "Upload", "Download" and "File List": files sent to the server's events for the open
// template, and the result fetched back.

#include "app/janela_principal.h"

#include "templates/conexao_eventos.h"
#include "entrada/leitura_texto.h"
#include "entrada/pasta_documentos.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>

void TFPrincipal::UploadClick()
{
    if (!ObjetoTemplate || ObjetoTemplate->Id <= 0) {
        dialogos_.aviso(QStringLiteral("Abra um template antes de enviar um arquivo."));
        return;
    }
    const QString caminho = dialogos_.escolherArquivo(QStringLiteral("Arquivo a enviar"));
    if (caminho.isEmpty())
        return;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        dialogos_.erro(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
        return;
    }
    const QByteArray conteudo = arquivo.readAll();
    FBytesToTransfer = conteudo.size();
    try {
        dialogos_.aviso(
            ConexaoEventos().enviar(QFileInfo(caminho).fileName(), conteudo, QString::number(ObjetoTemplate->Id)));
    } catch (const ErroDados &e) {
        dialogos_.erro(QStringLiteral("O envio falhou: %1").arg(e.mensagem()));
    }
}

void TFPrincipal::DownloadClick()
{
    const QString destino = CaminhoNosDocumentos(QStringLiteral("retorno.csv"));
    try {
        const QByteArray bytes = ConexaoEventos().baixar(QStringLiteral("retorno.csv"));
        // Written whole or not at all: a failed download leaves the previous file as it was.
        QSaveFile arquivo(destino);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit()) {
            dialogos_.erro(
                QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(destino, arquivo.errorString()));
            return;
        }
        TMSFMXMemoTextoSaida->setPlainText(LerArquivoTexto(destino).paraQString());
        dialogos_.aviso(QStringLiteral("Download concluído... Arquivo salvo em: %1").arg(destino));
    } catch (const ErroDados &e) {
        dialogos_.erro(QStringLiteral("O download falhou: %1").arg(e.mensagem()));
    } catch (const std::exception &e) {
        dialogos_.erro(QStringLiteral("O download falhou: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TFPrincipal::FileListClick()
{
    try {
        const QString lista = ConexaoEventos().listar();
        dialogos_.aviso(lista.isEmpty() ? QStringLiteral("Não há arquivos no servidor.") : lista);
    } catch (const ErroDados &e) {
        dialogos_.erro(QStringLiteral("A lista de arquivos não pôde ser obtida: %1").arg(e.mensagem()));
    }
}
