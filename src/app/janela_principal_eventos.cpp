// "Enviar Arquivo", "Baixar Resultado" and "Arquivos no Servidor": files sent to the
// server's events for the open template, the result fetched back, and the list of files.

#include "app/janela_principal.h"

#include "app/carga_memo.h"
#include "app/dialogo_arquivos_servidor.h"
#include "app/download_no_trabalho.h"
#include "processamento/erro_processamento.h"
#include "templates/conexao_eventos.h"
#include "entrada/leitura_texto.h"
#include "entrada/nome_arquivo.h"
#include "entrada/pasta_documentos.h"
#include "nucleo/nome_em_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace {
// A transfer that stopped because the user cancelled it ends as a stop, not as a failure.
template <typename Transferencia>
auto transferir(const AndamentoTrabalho &andamento, Transferencia &&transferencia)
{
    try {
        return transferencia();
    } catch (const ErroDados &) {
        if (andamento.pedidaParada())
            throw ExecucaoInterrompida{};
        throw;
    }
}
} // namespace

void TFPrincipal::UploadClick()
{
    if (trabalhando())
        return;
    if (!ObjetoTemplate || ObjetoTemplate->Id <= 0) {
        dialogos_.aviso(QStringLiteral("Abra um template antes de enviar um arquivo."));
        return;
    }
    const QString caminho = dialogos_.escolherArquivo(QStringLiteral("Arquivo a enviar"));
    if (caminho.isEmpty())
        return;
    const CaminhoParaAbrir aberto(caminho); // a name that is no UTF-8 opens as well
    auto arquivo = std::make_shared<QFile>(aberto.caminho());
    if (!arquivo->open(QIODevice::ReadOnly)) {
        dialogos_.erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(NomeArquivoLegivel(caminho), arquivo->errorString()));
        return;
    }
    FBytesToTransfer = arquivo->size();
    const QString nome = NomeArquivoLegivel(QFileInfo(caminho).fileName());
    const QString idTemplate = QString::number(ObjetoTemplate->Id);
    // Sent by the worker as it is read from the disk; the bar tells the bytes sent, and
    // "Cancelar" (or Escape) stops the sending: the server then keeps nothing of it.
    iniciarTrabalho(
        QStringLiteral("Enviando"),
        [this, arquivo, nome, idTemplate](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
            andamento.bytes(0, arquivo->size());
            const QString resultado = transferir(andamento, [&] {
                return ConexaoEventos().enviar(
                    nome, *arquivo, idTemplate, [&andamento](qint64 feitos, qint64 total) { andamento.bytes(feitos, total); },
                    andamento.controle().parada);
            });
            andamento.semVolta(); // the server has it
            arquivo->close();
            return [this, resultado] { dialogos_.aviso(resultado); };
        },
        [this](const QString &falha) { dialogos_.erro(QStringLiteral("O envio falhou: %1").arg(falha)); },
        [this] { statusBar()->showMessage(QStringLiteral("Envio cancelado."), 5000); });
}

void TFPrincipal::DownloadClick()
{
    if (trabalhando())
        return;
    const QString destino = CaminhoNosDocumentos(QStringLiteral("retorno.csv"));
    // Written by the worker as it arrives (a failed or cancelled download leaves the
    // previous file as it was), then shown in the output memo.
    iniciarTrabalho(
        QStringLiteral("Baixando"),
        [this, destino](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
            try {
                BaixarNoTrabalho(andamento, QStringLiteral("retorno.csv"), destino);
            } catch (const ErroDados &e) {
                throw ErroDados(QStringLiteral("O download falhou: %1").arg(e.mensagem()));
            }
            auto texto = std::make_shared<QString>(LerArquivoTexto(destino).paraQString());
            return [this, destino, texto] {
                // A large result is shown as large inputs are: in pieces, cut past what a memo takes.
                limparTexto(TMSFMXMemoTextoSaida, VisorTextoSaida); // the memo, not a viewer, takes it
                carregarMemo(TMSFMXMemoTextoSaida, realceSaida, *texto, EsquemaRealce::sql());
                dialogos_.aviso(
                    QStringLiteral("Download concluído... Arquivo salvo em: %1").arg(NomeArquivoLegivel(destino)));
            };
        },
        [this](const QString &falha) { dialogos_.erro(falha); },
        [this] { statusBar()->showMessage(QStringLiteral("Download cancelado."), 5000); });
}

void TFPrincipal::FileListClick()
{
    DialogoArquivosServidor dialogo(dialogos_, this);
    if (!dialogo.carregar())
        return;
    if (dialogo.quantidade() == 0) {
        dialogos_.aviso(QStringLiteral("Não há arquivos no servidor."));
        return;
    }
    dialogo.exec();
}
