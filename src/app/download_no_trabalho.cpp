/*
 * Runs a download from the server into a file opened through ArquivoParaGravar. The progress is
 * first reset to zero bytes. Each progress report from the transfer goes to the work's bar, and
 * the work's stop control goes to the transfer. The file is committed only after the transfer
 * returned, and semVolta is called only after that commit succeeds.
 */
#include "app/download_no_trabalho.h"

#include "app/trabalho_janela.h"
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"
#include "processamento/erro_processamento.h"
#include "templates/conexao_eventos.h"

void BaixarNoTrabalho(AndamentoTrabalho &andamento, const QString &nome, const QString &destino)
{
    ArquivoParaGravar arquivo(destino);
    // The message reads errorString only when it is thrown, so it carries the open's or the
    // commit's own failure text.
    const auto naoGravou = [&] {
        return ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(NomeArquivoLegivel(destino), arquivo.errorString()));
    };
    if (!arquivo.open(QIODevice::WriteOnly))
        throw naoGravou();
    andamento.bytes(0, 0);
    try {
        ConexaoEventos().baixar(
            nome, arquivo, [&andamento](qint64 feitos, qint64 total) { andamento.bytes(feitos, total); },
            andamento.controle().parada);
    } catch (const ErroDados &) {
        // A transfer error raised after a stop was asked is taken for the stop itself, so the
        // window reports an interruption, not a failure; any other ErroDados is rethrown
        // unchanged.
        if (andamento.pedidaParada())
            throw ExecucaoInterrompida{}; // the user's stop, not a failure
        throw;
    }
    if (!arquivo.commit())
        throw naoGravou();
    andamento.semVolta();
}
