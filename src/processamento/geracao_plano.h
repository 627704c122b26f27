#pragma once
// The output of a run: the input grid's records through the mapping plan, made into the
// output's lines (or the output grid's cells) on every core, block by block, in order.
// The first line is the line of names when IncluirCampos asks for it.

#include "processamento/gerador_saida.h"
#include "processamento/gravacao_paralela.h"
#include "grade/grid_dados.h"
#include "processamento/plano_mapeamento.h"

#include <QIODevice>
#include <functional>

struct EntradaPlano {
    const GridDados &grade;
    const PlanoMapeamento &plano;
    bool semCabecalho = false; // the records start at row 1
};

// One line's cells for the output grid, in order: the first is bytes [inicio, fins[0]),
// each next one starts where the one before it ends.
struct CelulasDaLinha {
    std::string_view bytes;
    std::size_t inicio;
    const std::size_t *fins;
    std::size_t quantas;
};
using ReceptorCelulasDaLinha = std::function<void(const CelulasDaLinha &celulas)>;

// In one pass over the records: every line to linha and, when celulas is given, the same
// line's cells as the output grid holds them (MontadorLinha::celulasDaGrade), both on the
// calling thread, in order. Returns false when parada was asked (nothing more is handed
// on). Throws ErroFormatacao with the failure that running the masks column by column
// meets first. progresso, on the calling thread, hears how far it got.
bool GerarSaidaDoPlano(const ParametrosSaida &parametros, const TabelaMapeamento &config, const EntradaPlano &entrada,
                       const ReceptorLinha &linha, const ReceptorCelulasDaLinha &celulas,
                       const std::function<void(int porMil)> &progresso, const std::function<bool()> &parada);


// Writes every line to destino as a text file holds it (see AcrescentarLinhaArquivo).
// In the code page, a character that does not fit stops the writing
// (DesfechoGravacao::ForaDaPagina): the caller then writes again as UTF-8. progresso, on
// the calling thread, hears how far the writing got after each block (it may throw, to stop).
DesfechoGravacao GravarLinhasDoPlano(const ParametrosSaida &parametros, const TabelaMapeamento &config,
                                     const EntradaPlano &entrada, QIODevice &destino, bool utf8,
                                     const std::function<void(int porMil)> &progresso = {});
