// plandora-lote layout: the mapping table the program builds for an input, as the text
// that templates store and `converter --layout` reads.

#include "carga_entrada.h"
#include "config_dados_saida.h"
#include "lote_comum.h"
#include "texto_grade.h"

int comandoLayout(const QStringList &argumentos)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {QStringLiteral("--formato")}, {}, lidos, motivo))
        return usoErrado(motivo);
    QString formato = lidos.valor(QStringLiteral("--formato"));
    if (lidos.valores.contains(QStringLiteral("--formato")) && !FormatoEntradaValido(formato))
        return usoErrado("formato desconhecido");

    GridDados grade;
    if (!CarregarEntradaLote(grade, lidos.arquivo, formato))
        return 1;
    TabelaMapeamento tabela;
    MontarConfigDadosSaida(tabela, grade, formato);
    if (!escreverSaida(EscreverTextoGrade(tabela).toUtf8())) {
        escreverErro(QStringLiteral("Não foi possível escrever a saída."));
        return 1;
    }
    return 0;
}
