#pragma once
// The tree of a JSON document, for display. The text is checked once; after that an
// item's children and texts are read from the text when they are asked for, so a
// document of millions of values costs nothing until a part of it is opened.
//
// Item texts: the document "{} (n)" or "[] (n)", or a lone value as its text (a string
// without its quotes); a member "name : v", "name :  {} (n)" or "name :  [] (n)"; an
// element "[i] v", "[i]  {} (n)" or "[i]  []"; v is the value's compact JSON text.

#include "entrada/leitura_texto.h"

#include <cstdint>
#include <string>
#include <vector>

class ArvoreJson {
public:
    // An item: where its name (members only) and its value start in the text, and how
    // many members or elements it holds when it is an object or an array.
    struct No {
        static constexpr uint64_t kSemNome = ~uint64_t(0);
        uint64_t nome = kSemNome;
        uint64_t valor = 0;
        uint64_t filhos = 0;
    };

    // Texts longer than this are shown cut, with "…" at the end.
    static constexpr std::size_t kMaximoExibido = 1000;

    ArvoreJson() = default;
    // A text that is not JSON gives an empty tree.
    explicit ArvoreJson(TextoArquivo texto);

    bool vazia() const { return vazia_; }
    const No &raiz() const { return raiz_; }
    // An object or an array.
    bool agrupa(const No &no) const;
    // The members or elements of an object or an array, in order.
    std::vector<No> filhos(const No &no) const;
    // The text of the document's own item.
    std::string textoDocumento() const;
    // The text of a member, or of the element at indice of an array.
    std::string textoFilho(const No &no, std::size_t indice) const;
    // A member's name, escapes resolved; empty for an element of an array.
    std::string nomeDoMembro(const No &no) const;

private:
    std::string textoDoValor(const No &no, bool documento) const;

    TextoArquivo texto_;
    No raiz_;
    bool vazia_ = true;
};
