// plandora-lote grade: the input grid of a file, as JSON Lines.

#include "lote/carga_entrada.h"
#include "grade/grid_dados.h"
#include "lote/lote_comum.h"
#include "lote/saida_json_linhas.h"

int comandoGrade(const QStringList &argumentos)
{
    GridDados grade;
    QString formato;
    if (const std::optional<int> status = CarregarEntradaDosArgumentos(argumentos, grade, formato))
        return *status;
    return EscreverJsonLinhas(grade, stdout) ? 0 : falhaAoEscrever();
}
