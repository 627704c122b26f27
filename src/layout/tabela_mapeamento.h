#pragma once
// The field mapping table as data: a small grid of texts with a caption row 0 and a
// fixed column 0, plus a width per column. Row r >= 1 describes output field r.

#include <QString>
#include <vector>

namespace ColunaConfig {
enum : int {
    Original = 0,
    Desejado = 1,
    Entrada = 2,
    Formatacao = 3,
    Saida = 4,
    Quantidade = 5
};
} // namespace ColunaConfig

// Column 0 of a mapping row that adds a field the input does not have.
inline const QString kMarcadorNovo = QStringLiteral("[NOVO]");

class TabelaMapeamento {
public:
    TabelaMapeamento();

    int rowCount() const { return int(celulas_.size()); }
    int columnCount() const { return colunas_; }
    void setRowCount(int linhas);
    void setColumnCount(int colunas);
    // Mapping rows: every row but the caption row.
    int linhasMapeamento() const { return rowCount() > 0 ? rowCount() - 1 : 0; }

    // Reading outside the counts gives an empty text; writing there is ignored.
    QString celula(int coluna, int linha) const;
    void setCelula(int coluna, int linha, const QString &texto);

    double largura(int coluna) const;
    void setLargura(int coluna, double largura);

    // Empties every cell; counts and widths stay.
    void limparCelulas();
    void inserirLinha(int linha);
    void excluirLinha(int linha);
    void moverLinha(int de, int para);

    static constexpr double kLarguraPadrao = 64;

private:
    int colunas_ = ColunaConfig::Quantidade;
    std::vector<std::vector<QString>> celulas_;
    std::vector<double> larguras_;
};
