// plandora-lote layout: the mapping table the program builds for an input, as the text
// that templates store and `converter --layout` reads.

#include "lote/carga_entrada.h"
#include "layout/config_dados_saida.h"
#include "lote/lote_comum.h"
#include "templates/texto_grade.h"

int comandoLayout(const QStringList &argumentos)
{
    GridDados grade;
    QString formato;
    if (const std::optional<int> status = CarregarEntradaDosArgumentos(argumentos, grade, formato))
        return *status;
    TabelaMapeamento tabela;
    MontarConfigDadosSaida(tabela, grade, formato);
    return escreverSaida(EscreverTextoGrade(tabela).toUtf8()) ? 0 : 1;
}
