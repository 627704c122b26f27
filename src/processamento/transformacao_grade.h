#pragma once
// Reshaping the input grid by the mapping table, in place: new constant columns, columns
// left out, the mapping's order, masks, output names. Columns are found by their current
// header text (row 1), first match from the left, names compared with ASCII letters
// lower-cased.

#include "grid_dados.h"
#include "tabela_mapeamento.h"

#include <QStringList>
#include <functional>
#include <string_view>
#include <stdexcept>
#include <vector>

class ErroProcessamento : public std::runtime_error {
public:
    explicit ErroProcessamento(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString &mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

int ContarCamposConfigurados(const GridDados &grade, const TabelaMapeamento &config);
void InserirColunasNovas(GridDados &grade, const TabelaMapeamento &config);
void ExcluirColunasNaoConfiguradas(GridDados &grade, const TabelaMapeamento &config);
// Throws ErroProcessamento when a row's position lies past the last column.
void OrdenarColunas(GridDados &grade, const TabelaMapeamento &config);
void RenomearCabecalhos(GridDados &grade, const TabelaMapeamento &config);
void CriarCabecalho(GridDados &grade);

enum class VarianteFormatacao {
    Constante,    // a column headed exactly "[NOVO]" takes the mask text itself
    SomenteMascara // every mapped column goes through its mask
};
// One mask (or constant) for one column, as the formatting step will apply it: the
// column found for each mapping row with a mask, in the rows' order.
struct PassoFormatacao {
    int coluna;
    QString mascara;
    bool constante; // the column takes the mask text itself
};
std::vector<PassoFormatacao> PlanejarFormatacao(const GridDados &grade, const TabelaMapeamento &config,
                                                VarianteFormatacao variante);

using ProgressoFormatacao = std::function<void(int porMil)>;
// Throws ErroFormatacao from the first value a mask cannot take.
void FormatarColunas(GridDados &grade, const TabelaMapeamento &config, VarianteFormatacao variante,
                     const ProgressoFormatacao &progresso = {});

// The names in column 0 of the mapping rows (new-field rows aside) that match none of
// the header's names, in the table's order, each once. Row 1 of the input grid is the
// header also for input without one: its first record becomes the header unchanged.
QStringList CamposAusentes(const std::vector<std::string_view> &cabecalho, const TabelaMapeamento &config);
QStringList CamposAusentes(const GridDados &grade, const TabelaMapeamento &config);
// A table built for another input would drop or misplace columns: a local run checks it
// first. Throws ErroProcessamento naming the missing fields.
void VerificarCamposDaEntrada(const std::vector<std::string_view> &cabecalho, const TabelaMapeamento &config);
void VerificarCamposDaEntrada(const GridDados &grade, const TabelaMapeamento &config);

// The steps of a local run in their order: header (when semCabecalho), new columns,
// deletion, order, formatting with the constant rule, names.
void TransformarGradeLocal(GridDados &grade, const TabelaMapeamento &config, bool semCabecalho,
                           const ProgressoFormatacao &progresso = {});
