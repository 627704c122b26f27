// plandora-lote grade: the input grid of a file, as JSON Lines.

#include "carga_entrada.h"
#include "grid_dados.h"
#include "lote_comum.h"
#include "saida_json_linhas.h"

int comandoGrade(const QStringList &argumentos)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, {QStringLiteral("--formato")}, {}, lidos, motivo))
        return usoErrado(motivo);
    QString formato = lidos.valor(QStringLiteral("--formato"));
    if (lidos.valores.contains(QStringLiteral("--formato")) && !FormatoEntradaValido(formato))
        return usoErrado("formato desconhecido");
    const QString arquivo = lidos.arquivo;

    GridDados grade;
    if (!CarregarEntradaLote(grade, arquivo, formato))
        return 1;
    if (!EscreverJsonLinhas(grade, stdout)) {
        escreverErro(QStringLiteral("Não foi possível escrever a saída."));
        return 1;
    }
    return 0;
}
