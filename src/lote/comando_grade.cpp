// plandora-lote grade: the input grid of a file, as JSON Lines.

#include "carga_entrada.h"
#include "grid_dados.h"
#include "lote_comum.h"
#include "saida_json_linhas.h"

int comandoGrade(const QStringList &argumentos)
{
    QString arquivo, formato;
    int status = 0;
    if (!LerArquivoDeEntrada(argumentos, arquivo, formato, status))
        return status;

    GridDados grade;
    if (!CarregarEntradaLote(grade, arquivo, formato))
        return 1;
    if (!EscreverJsonLinhas(grade, stdout)) {
        escreverErro(QStringLiteral("Não foi possível escrever a saída."));
        return 1;
    }
    return 0;
}
