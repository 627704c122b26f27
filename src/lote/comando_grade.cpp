// plandora-lote grade: the input grid of a file, as JSON Lines.

#include "lote/carga_entrada.h"
#include "grade/grid_dados.h"
#include "lote/lote_comum.h"
#include "lote/saida_json_linhas.h"

int comandoGrade(const QStringList &argumentos)
{
    return ComandoSobreEntrada(argumentos, [](const GridDados &grade, FormatoEntrada) {
        return EscreverJsonLinhas(grade, stdout) ? 0 : falhaAoEscrever();
    });
}
