// "Enviar Arquivo", "Baixar Resultado" and "Arquivos no Servidor": files sent to the
// server's events for the open template, the result fetched back, and the list of files.

#include "app/janela_principal.h"

#include "app/carga_memo.h"
#include "app/dialogo_arquivos_servidor.h"
#include "app/indicador_progresso.h"
#include "templates/conexao_eventos.h"
#include "entrada/leitura_texto.h"
#include "entrada/nome_arquivo.h"
#include "entrada/pasta_documentos.h"
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStatusBar>

void TFPrincipal::UploadClick()
{
    if (!ObjetoTemplate || ObjetoTemplate->Id <= 0) {
        dialogos_.aviso(QStringLiteral("Abra um template antes de enviar um arquivo."));
        return;
    }
    const QString caminho = dialogos_.escolherArquivo(QStringLiteral("Arquivo a enviar"));
    if (caminho.isEmpty())
        return;
    const CaminhoParaAbrir aberto(caminho); // a name that is no UTF-8 opens as well
    QFile arquivo(aberto.caminho());
    if (!arquivo.open(QIODevice::ReadOnly)) {
        dialogos_.erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(NomeArquivoLegivel(caminho), arquivo.errorString()));
        return;
    }
    FBytesToTransfer = arquivo.size();
    // Sent as it is read from the disk; the bar tells the bytes sent, and "Cancelar" (or
    // Escape) stops the sending: the server then keeps nothing of it.
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Enviando"), true);
    progresso.mostrarAgora();
    try {
        const QString resultado = ConexaoEventos().enviar(
            NomeArquivoLegivel(QFileInfo(caminho).fileName()), arquivo, QString::number(ObjetoTemplate->Id),
            [&progresso](qint64 feitos, qint64 total) { progresso.bytes(feitos, total); }, progresso.parada());
        progresso.encerrarCancelamento();
        dialogos_.aviso(resultado);
    } catch (const ErroDados &e) {
        progresso.encerrarCancelamento();
        if (progresso.cancelado())
            statusBar()->showMessage(QStringLiteral("Envio cancelado."), 5000);
        else
            dialogos_.erro(QStringLiteral("O envio falhou: %1").arg(e.mensagem()));
    }
}

void TFPrincipal::DownloadClick()
{
    const QString destino = CaminhoNosDocumentos(QStringLiteral("retorno.csv"));
    try {
        // Written as it arrives and kept only once all of it came: a failed download
        // leaves the previous file as it was.
        ArquivoParaGravar arquivo(destino);
        const auto naoGravou = [&] {
            dialogos_.erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(NomeArquivoLegivel(destino), arquivo.errorString()));
        };
        if (!arquivo.open(QIODevice::WriteOnly))
            return naoGravou();
        {
            // "Cancelar" (or Escape) stops it: the file is then not kept, and an older
            // one of that name stays as it was.
            IndicadorProgresso progresso(statusBar(), QStringLiteral("Baixando"), true);
            progresso.mostrarAgora();
            try {
                ConexaoEventos().baixar(
                    QStringLiteral("retorno.csv"), arquivo,
                    [&progresso](qint64 feitos, qint64 total) { progresso.bytes(feitos, total); }, progresso.parada());
            } catch (const ErroDados &) {
                if (!progresso.cancelado())
                    throw;
                progresso.encerrarCancelamento();
                statusBar()->showMessage(QStringLiteral("Download cancelado."), 5000);
                return;
            }
        }
        if (!arquivo.commit())
            return naoGravou();
        {
            // A large result is shown as large inputs are: in pieces, cut past what a memo takes.
            IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
            limparTexto(TMSFMXMemoTextoSaida, VisorTextoSaida); // the memo, not a viewer, takes it
            carregarMemo(TMSFMXMemoTextoSaida, realceSaida, LerArquivoTexto(destino).paraQString(),
                         EsquemaRealce::sql(), [&progresso](int porMil) { progresso(porMil); });
        }
        dialogos_.aviso(QStringLiteral("Download concluído... Arquivo salvo em: %1").arg(NomeArquivoLegivel(destino)));
    } catch (const ErroDados &e) {
        dialogos_.erro(QStringLiteral("O download falhou: %1").arg(e.mensagem()));
    } catch (const std::exception &e) {
        dialogos_.erro(QStringLiteral("O download falhou: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TFPrincipal::FileListClick()
{
    DialogoArquivosServidor dialogo(dialogos_, statusBar(), this);
    if (!dialogo.carregar())
        return;
    if (dialogo.quantidade() == 0) {
        dialogos_.aviso(QStringLiteral("Não há arquivos no servidor."));
        return;
    }
    dialogo.exec();
}
