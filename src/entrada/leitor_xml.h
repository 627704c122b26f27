#pragma once
// XML input. Two readings of the same file: the tree of its elements, for the input
// panel, and the grid of its records: the children of the root element are the records,
// the children of each record its fields, matched by position with the fields of the
// first record.

#include "grade/grid_dados.h"
#include "entrada/texto_delimitado.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The elements of a document as the input panel lists them. Items are numbered in
// document order; the item -1 stands for the top level, which holds the root element.
// An element with child elements shows its name; any other shows its name, ": " and its
// text. Attributes follow five blanks: "     [ " + name="value"... + " ]".
class ArvoreXml {
public:
    enum class Tipo : std::uint8_t {
        ComElementos,
        Valor
    };

    int quantidade() const { return int(nos_.size()); }
    std::string_view texto(int item) const;
    QString textoQString(int item) const;
    Tipo tipo(int item) const { return nos_[std::size_t(item)].tipo; }
    int pai(int item) const { return nos_[std::size_t(item)].pai; }
    int linhaNoPai(int item) const { return linhaNoPai_[std::size_t(item)]; }
    int quantosFilhos(int item) const;
    int filho(int item, int linha) const { return filhos_[std::size_t(inicioFilhos_[std::size_t(item + 1)] + linha)]; }

    void limpar() { *this = ArvoreXml(); }

private:
    friend class MontadorArvoreXml;
    struct No {
        std::uint64_t inicio = 0, tamanho = 0; // of the text, in textos_
        std::int32_t pai = -1;
        Tipo tipo = Tipo::Valor;
    };
    // Lists every item's children, in order, from the parents of the items.
    void indexar();

    std::vector<No> nos_;
    std::string textos_;
    std::vector<std::int32_t> inicioFilhos_; // of item i at i + 1: the top level is item -1
    std::vector<std::int32_t> filhos_;
    std::vector<std::int32_t> linhaNoPai_;
};

// Reads the file at caminho into arvore. Throws ErroEntrada when the file cannot be read
// or is not well-formed XML; arvore then holds the items read before the error.
void MontarArvoreXmlEntrada(ArvoreXml &arvore, const QString &caminho, const FuncaoProgresso &progresso = {});

// What a conversion left out, for the notice that ends the load.
struct ResultadoXml {
    int campos = 0;
    std::int64_t registros = 0;
    // No fields: the root element has no children, or its first child has none.
    bool semRegistros = false;
    std::int64_t nosIgnorados = 0;              // children of the root after such a first child
    std::int64_t descartadosPorCampos = 0;      // more field nodes than fields
    std::int64_t descartadosPorAninhamento = 0; // a field node with nested content
    QString nomeRaiz;

    // The notice for the user, or an empty text when nothing needs saying.
    QString aviso() const;
};

class FluxoXml;

// Converts the children of the root element, on whose start fluxo stands, into tabela:
// row 0 and row 1 the field names, from row 2 one record per row, field i in column i + 1.
// Reads fluxo to the end of the document. Throws ErroEntrada when the document is not
// well formed and when two fields of the first record have the same name (letter case
// ignored).
ResultadoXml DomToDataset(FluxoXml &fluxo, GridDados &tabela);

// Fills grade from the XML file at caminho as above. On failure grade keeps what it held.
ResultadoXml CopiaXmlParaGrid(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso = {});
// The same from fluxo, at the start of its document.
ResultadoXml CopiaXmlParaGrid(GridDados &grade, FluxoXml &fluxo);

// MontarArvoreXmlEntrada and CopiaXmlParaGrid from a single reading of the file, with
// the same results and the same failures: an error leaves arvore with the items read
// before it and grade as it was.
ResultadoXml CarregarXmlEntrada(ArvoreXml &arvore, GridDados &grade, const QString &caminho,
                                const FuncaoProgresso &progresso = {});
