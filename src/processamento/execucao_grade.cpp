/*
 * Turns a mapping table's samples into a one-record grid, and runs any grid's records through a
 * plan built from the grid's names. GerarSaidaDoPlano gives each output line to the lines sink
 * and, when an output grid is wanted, each line's cells to a local receiver that writes them into
 * that grid row by row; the grid is emptied first and trimmed to its rows afterwards.
 */
#include "processamento/execucao_grade.h"

#include "processamento/geracao_plano.h"
#include "processamento/plano_mapeamento.h"

GridDados GradeDaAmostra(const TabelaMapeamento &config)
{
    QStringList nomes, valores;
    // Rows are read from 1. In the grid, column 0 and row 0 stay empty, row 1 gets the field names
    // and row 2 the samples, so two field rows give a 3 by 3 grid.
    for (int r = 1; r < config.rowCount(); ++r) {
        const QString original = config.celula(ColunaConfig::Original, r);
        if (original.compare(kMarcadorNovo, Qt::CaseInsensitive) == 0)
            continue; // a new column takes nothing from the input
        nomes << original;
        valores << config.celula(ColunaConfig::Entrada, r);
    }
    GridDados grade;
    grade.setRowCount(3);
    grade.setColumnCount(int(nomes.size()) + 1);
    for (int c = 0; c < nomes.size(); ++c) {
        grade.setCelula(c + 1, 1, nomes[c]);
        grade.setCelula(c + 1, 2, valores[c]);
    }
    return grade;
}

ResultadoExecucaoGrade ExecutarGrade(const GridDados &grade, const TabelaMapeamento &config,
                                     const ParametrosSaida &parametros, bool semCabecalho,
                                     const DestinosExecucaoGrade &destinos, const ControleExecucao &controle)
{
    const PlanoMapeamento plano(NomesDaGrade(grade), config, VarianteFormatacao::Constante,
                                FormatosDosParametros(parametros));
    const EntradaPlano entrada{grade, plano, semCabecalho};
    ResultadoExecucaoGrade resultado;
    GridDados *gradeExcel = destinos.gradeExcel;
    if (gradeExcel) {
        gradeExcel->usarRotulosA1();
        gradeExcel->setRowCount(0);
        gradeExcel->setColumnCount(0);
        gradeExcel->limparCelulasNaoFixas();
    }
    int linhaGrade = 1;
    const auto naGrade = [&](const CelulasDaLinha &celulas) {
        if (linhaGrade >= gradeExcel->rowCount())
            gradeExcel->setRowCount(linhaGrade + 1000);
        if (int(celulas.quantas) >= gradeExcel->columnCount())
            gradeExcel->setColumnCount(int(celulas.quantas) + 1);
        // The line's values lie back to back in celulas.bytes: value c runs from the previous end
        // (celulas.inicio for the first) to fins[c].
        std::size_t inicio = celulas.inicio;
        for (std::size_t c = 0; c < celulas.quantas; ++c) {
            gradeExcel->setCelulaUtf8(int(c) + 1, linhaGrade, celulas.bytes.substr(inicio, celulas.fins[c] - inicio));
            inicio = celulas.fins[c];
        }
        ++linhaGrade;
    };
    const bool completa = GerarSaidaDoPlano(
        parametros, config, entrada,
        [&](std::string_view linha) {
            if (destinos.linhas)
                destinos.linhas->acrescentar(linha);
            ++resultado.linhas;
        },
        gradeExcel ? ReceptorCelulasDaLinha(naGrade) : ReceptorCelulasDaLinha(), controle.progresso,
        [&controle] { return controle.pedidaParada(); });
    if (!completa)
        throw ExecucaoInterrompida{};
    if (gradeExcel) {
        // With no line written, the row count stays at the 0 it was reset to.
        if (linhaGrade > 1)
            gradeExcel->setRowCount(linhaGrade);
        // The grid stays on show, and a save reads it again: it gives back the room it grew into.
        gradeExcel->ajustarAoConteudo();
    }
    return resultado;
}
