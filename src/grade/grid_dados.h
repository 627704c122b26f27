#pragma once
// A rectangular grid of text cells addressed by (column, row), both from 0. Row 0 and
// column 0 are label cells that the grid writes itself every time a count is set:
// (0,0) empty, (c,0) the column letters A..Z, AA.. of c-1, (0,r) the number r.
//
// Cells are kept column by column, each column in one UTF-8 byte buffer with an 8-byte
// reference per row, so a million-row file costs little more than its own bytes and
// inserting, deleting or moving a column touches no cell. A reader may also lend the
// grid the whole text it read (adotarTexto): cells that are a plain piece of that text
// then point into it instead of holding a copy.

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How the grid should look in a view: merged ranges, row heights and column widths
// (in pixels), as a workbook brings them. Empty for delimited text.
struct MesclagemGrade {
    int coluna = 0, linha = 0, colunas = 1, linhas = 1;
};
struct AparenciaGrade {
    std::vector<MesclagemGrade> mesclagens;
    std::map<int, int> alturasLinhas;
    std::map<int, int> largurasColunas;
    bool vazia() const { return mesclagens.empty() && alturasLinhas.empty() && largurasColunas.empty(); }
};

class GridDados {
public:
    GridDados();

    int rowCount() const { return linhas_; }
    int columnCount() const { return int(colunas_.size()); }
    // Setting a count (even to the value it has) writes the labels again.
    void setRowCount(int linhas);
    void setColumnCount(int colunas);

    QString celula(int coluna, int linha) const;
    // The cell's UTF-8 bytes; valid until the cell or its column changes (a row label of
    // column 0 is made on demand: until the next call for one).
    std::string_view celulaUtf8(int coluna, int linha) const;
    // Writing outside the counts is ignored, as in any grid control.
    void setCelula(int coluna, int linha, const QString &texto);
    void setCelulaUtf8(int coluna, int linha, std::string_view texto);

    // Lends the grid a text whose pieces setCelulaDoTexto() can point at; the grid keeps
    // it while any cell does.
    void adotarTexto(std::shared_ptr<const std::string> texto);
    // Like setCelulaUtf8, without a copy when trecho lies in the adopted text.
    void setCelulaDoTexto(int coluna, int linha, std::string_view trecho);

    // Switches to letter labels: writes the labels of row 0 and column 0 again.
    void usarRotulosA1();
    // Empties rows and columns from 1; labels stay.
    void limparCelulasNaoFixas();
    // Empties every cell, labels included, until a count is set again.
    void limparTudo();

    void inserirLinhas(int linha, int quantas = 1);
    void excluirLinhas(int linha, int quantas = 1);
    void moverLinha(int de, int para);
    void inserirColunas(int coluna, int quantas = 1);
    void excluirColunas(int coluna, int quantas = 1);
    void moverColuna(int de, int para);

    // A hint before a bulk fill: about how many bytes column will hold.
    void reservarBytes(int coluna, std::size_t bytes);
    // A hint before a bulk fill: about how many rows the columns there are now will fill.
    void reservarLinhas(int linhas);
    // After a bulk fill: gives back the room reserved or grown beyond what the cells hold.
    void ajustarAoConteudo();

    AparenciaGrade &aparencia() { return aparencia_; }
    const AparenciaGrade &aparencia() const { return aparencia_; }

    static std::string letrasDaColuna(int coluna);

private:
    struct Coluna {
        std::string dados;          // the texts, one after another
        std::vector<uint64_t> refs; // per row up to the last written: offset << 24 | length
        std::size_t lixo = 0;       // bytes of texts no longer referenced
    };

    std::string_view texto(const Coluna &coluna, uint64_t ref) const;
    void gravar(Coluna &coluna, int linha, std::string_view texto);
    void definirRef(Coluna &coluna, int linha, uint64_t ref);
    void descartar(Coluna &coluna, int linha);
    void esquecerColunas(std::size_t de, std::size_t ate);
    void compactarSeVale(Coluna &coluna);
    void escreverRotulos();

    int linhas_ = 0;
    std::vector<Coluna> colunas_;
    // Column 0 holds the row numbers without storing them; only texts written over
    // them are kept, until the labels are written again.
    std::map<int, std::string> coluna0Escrita_;
    bool coluna0Apagada_ = false;
    mutable std::string rotuloLinha_;
    AparenciaGrade aparencia_;
    std::shared_ptr<const std::string> textoAdotado_;
    std::size_t refsAoTextoAdotado_ = 0;
};
