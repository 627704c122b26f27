// Where the output is saved: over an existing file only when the user agrees, and under a
// name of his choice with "Salvar como…".
#include "app/janela_principal.h"

#include "app/estado_trabalho.h"
#include "nucleo/erro.h"
#include "nucleo/nome_em_bytes.h"
#include "processamento/planilha_saida.h"

#include <QDir>

void TFPrincipal::salvarNoCaminho(const QString &caminho)
{
    const bool excel = EstadoTrabalho::FormatoArquivoSaida == QLatin1String("EXCEL");
    const auto gravar = [this, caminho, excel] {
        if (excel) {
            salvarExcel(caminho);
            return;
        }
        const QString falha = FalhaDoPasso([&] { salvarTexto(caminho); });
        if (!falha.isNull())
            dialogos_.erro(falha);
    };
    // An .xls workbook that exists gets one more sheet: nothing of it is replaced.
    const bool substitui = !excel || CaminhoXlsx(caminho);
    if (substitui && ExisteNoCaminho(caminho) && !gravadosDesdeACarga_.contains(caminho)) {
        dialogos_.perguntar(QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?")
                                .arg(NomeArquivoLegivel(QDir::toNativeSeparators(caminho))),
                            [gravar](Resposta AResult) {
                                if (AResult == Resposta::Sim)
                                    gravar();
                            });
        return;
    }
    gravar();
}

void TFPrincipal::BotaoSalvarComoClick()
{
    const QString proposto = caminhoParaSalvar();
    if (proposto.isEmpty())
        return;
    const QString escolhido = dialogos_.escolherArquivoParaSalvar(QStringLiteral("Salvar como"), proposto);
    if (!escolhido.isEmpty())
        salvarNoCaminho(escolhido);
}
