#pragma once
// The mapping table compiled once for one input: which input column or constant each
// output column takes, through which mask, under which name. Every mapping row is its own
// output column, in the table's order. The n-th row naming a field takes the n-th input
// column of that name (names equal once the ASCII letters A to Z are lower-cased; nothing
// else is folded or trimmed); a row naming a field more often than the input has it takes
// the last such column again. A row whose field reads "[NOVO]" in any letter case is a new
// column holding its "Entrada" text. Records go through the plan one at a time; the input
// itself is never changed.

#include "processamento/erro_processamento.h"
#include "grade/grid_dados.h"
#include "layout/mascara_formatacao.h"
#include "layout/tabela_mapeamento.h"

#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class VarianteFormatacao {
    Constante,     // a new column whose field reads exactly "[NOVO]" takes its mask text itself
    SomenteMascara // every column's value goes through its mask
};

// The output cells of one record; the formatted texts live here until the next record.
struct CelulasPlano {
    std::vector<std::string> textos;
    std::vector<std::string_view> celulas;
};

// Hands every record, as its fields, to the function it is given.
using ReceptorRegistro = std::function<void(const std::vector<std::string_view> &campos)>;
using PercursoRegistros = std::function<void(const ReceptorRegistro &receptor)>;

class PlanoMapeamento {
public:
    // nomes: the input's field names, column by column. Throws ErroProcessamento naming
    // the rows' fields that are not among them (VerificarCamposDaEntrada), then
    // ErroFormatacao when a mask cannot work on any value (an operand that is no number).
    // formatos: the number and date settings of the masks.
    PlanoMapeamento(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config,
                    VarianteFormatacao variante = VarianteFormatacao::Constante,
                    const ConfiguracoesFormato &formatos = ConfiguracoesFormatoProcesso());

    std::size_t colunas() const { return colunas_.size(); }
    // How many of a record's first fields the plan reads; the rest never matter.
    std::size_t camposLidos() const { return camposLidos_; }
    // The output names, "Nome Campo Desejado" of every row.
    const std::vector<std::string> &nomesSaida() const { return nomes_; }
    // The output cells of one record (a field the record lacks is empty). Throws
    // ErroFormatacao from the first value, left to right, that its mask cannot take.
    void aplicar(const std::vector<std::string_view> &campos, CelulasPlano &saida) const;
    // After a failure: runs the masks column by column, every record of one column before
    // the next, and throws the first failure met that way. This is the failure the user is
    // told about, whatever order the records were processed in.
    [[noreturn]] void relatarFalhaPorColuna(const PercursoRegistros &percorrer) const;

private:
    struct Coluna {
        int origem = -1;       // the input column (from 0); -1 for a new column
        std::string constante; // a new column's value
        MascaraCompilada mascara;
        bool formata = false; // the value goes through the mask
    };
    std::vector<Coluna> colunas_;
    std::vector<std::string> nomes_;
    std::size_t camposLidos_ = 0;
};

// The names in column 0 of the mapping rows (new-column rows aside) that match none of
// the input's names, in the table's order, each once.
QStringList CamposAusentes(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config);
// A table built for another input would drop or misplace columns: a run checks it first.
// Throws ErroProcessamento naming the missing fields.
// The input columns whose name some mapping row takes, plus the new-column rows: a stored
// template fits an input exactly when this equals its number of mapping rows.
int ContarCamposConfigurados(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config);

void VerificarCamposDaEntrada(const std::vector<std::string_view> &nomes, const TabelaMapeamento &config);
// The end of that refusal that tells to choose the output format again, for those who
// have no output format to choose (a file sent to the server) to take off.
QString DicaRemontarTabela();

// The input grid as a plan reads it: row 1 holds the names, also for input without a
// header, whose first record names the columns and is data as well. The records start at
// row 1 (semCabecalho) or 2.
std::vector<std::string_view> NomesDaGrade(const GridDados &grade);
int PrimeiroRegistroDaGrade(bool semCabecalho);
// Rows de to ate - 1 of the grid, each as its fields, to receptor.
void PercorrerGrade(const GridDados &grade, int de, int ate, const ReceptorRegistro &receptor);

// The grid reshaped by the table, for a command that goes on from it: row 1 the output
// names, then one row per record, one data column per mapping row.
void RemodelarGrade(GridDados &grade, const TabelaMapeamento &config, bool semCabecalho, VarianteFormatacao variante);
// The same as a new grid, the given one untouched; progresso, if given, hears how far it got.
GridDados GradeRemodelada(const GridDados &grade, const TabelaMapeamento &config, bool semCabecalho,
                          VarianteFormatacao variante, const std::function<void(int porMil)> &progresso = {});
