// plandora-lote layout: the mapping table the program builds for an input, as the text
// that templates store and `converter --layout` reads.

#include "lote/carga_entrada.h"
#include "layout/config_dados_saida.h"
#include "lote/lote_comum.h"
#include "templates/texto_grade.h"

int comandoLayout(const QStringList &argumentos)
{
    return ComandoSobreEntrada(argumentos, [](const GridDados &grade, FormatoEntrada) {
        TabelaMapeamento tabela;
        MontarConfigDadosSaida(tabela, &grade);
        return escreverSaida(EscreverTextoGrade(tabela).toUtf8()) ? 0 : 1;
    });
}
