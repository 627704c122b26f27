#pragma once
// A run whose input is a grid already in memory (the window's input grid): its records
// through the mapping plan, in one pass, to the lines the output shows and saves and, for
// EXCEL output, to the output grid value by value.

#include "grade/grid_dados.h"
#include "layout/tabela_mapeamento.h"
#include "processamento/controle_execucao.h"
#include "processamento/gerador_saida.h"
#include "processamento/texto_saida.h"

#include <cstddef>

// Where a run of a grid puts what it makes; a null sink is not made.
struct DestinosExecucaoGrade {
    SaidaGerada *linhas = nullptr; // every line, in order
    GridDados *gradeExcel = nullptr; // one row per line from row 1, one cell per value
};

struct ResultadoExecucaoGrade {
    std::size_t linhas = 0; // lines made (the line of names included)
};

// The mapping table's samples as a grid of one record, for the preview: a column for every
// row that reads an input field, named as that field and holding the row's "Entrada", in
// the table's order (a field named by several rows gets as many columns, so the n-th row
// takes the n-th). Run through ExecutarGrade with the same table, it gives the line the
// table shows, made as every run makes its lines.
GridDados GradeDaAmostra(const TabelaMapeamento &config);

// Runs the records of grade (from row 1 when semCabecalho, else from row 2) through the
// plan for config. Throws ErroFormatacao (a mask that cannot take a value),
// ErroProcessamento (the lines' temporary file) and ExecucaoInterrompida when controle
// asks to stop; the sinks then hold part of the output and are the caller's to drop.
ResultadoExecucaoGrade ExecutarGrade(const GridDados &grade, const TabelaMapeamento &config,
                                     const ParametrosSaida &parametros, bool semCabecalho,
                                     const DestinosExecucaoGrade &destinos, const ControleExecucao &controle = {});
