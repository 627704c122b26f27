// plandora-lote layout: the mapping table the program builds for an input, as the text
// that templates store and `converter --layout` reads.

#include "carga_entrada.h"
#include "config_dados_saida.h"
#include "lote_comum.h"
#include "texto_grade.h"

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
