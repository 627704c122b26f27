#pragma once
// The lines of a block of delimited text and their fields exactly as ParaCadaLinha and
// DivisorCampos give them, found from bit masks of the block's delimiters, quotes and line
// breaks (made 16 or 32 bytes at a time) instead of a search per field. A line holding a
// vertical tab, or long enough for more fields than a line may have, goes to DivisorCampos.

#include "entrada/texto_delimitado.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DivisorDeBloco {
public:
    // comEspeciais: also note where control characters, double quotes and backslashes are
    // (for camposSemEspeciais).
    DivisorDeBloco(std::string_view bloco, char delimitador, bool comEspeciais = false);

    // Calls linha(campos) for every line of the block, in order; the views last until the
    // next line. Throws ErroEntrada as DivisorCampos does.
    void paraCadaLinha(const std::function<void(const std::vector<std::string_view> &campos)> &linha);

    // For each field of the line paraCadaLinha is giving, whether it is known to be free of
    // control characters, double quotes and backslashes (text JSON takes as it is). All
    // false without comEspeciais, and for the lines DivisorCampos splits.
    const std::vector<uint8_t> &camposSemEspeciais() const { return limpos_; }

    // For tests: whether the masks are made 16 bytes at a time even where AVX2 is there.
    static void usarSoSse2(bool sim);

    struct Contagem {
        std::size_t linhas = 0, maisCampos = 0;
        bool registroNaoELinha = false; // a quoted field spans lines, or a quote never closes
    };
    // How many lines the block has, the most fields one of them has, and whether each line
    // is a record of its own (else the lines and fields given are not the records').
    Contagem contar();

private:
    // Calls campo(inicio, fim, citado) for each field of the line [p, fim); citado: its
    // doubled quotes are to be undoubled.
    template <typename Campo>
    void percorrer(std::size_t p, std::size_t fim, Campo &&campo) const;
    bool semEspeciaisEntre(std::size_t a, std::size_t b) const;
    // Where the quoted field opened before a closes, or npos (AspasDeFechamento).
    std::size_t fechamento(std::size_t a, std::size_t fim) const;
    // Whether the line [p, fim) goes to DivisorCampos; its fields then.
    bool inteiraAoDivisor(std::size_t p, std::size_t fim) const;
    template <typename Funcao>
    void paraCadaIntervalo(Funcao &&linha) const;

    std::string_view bloco_;
    char delimitador_;
    bool temVT_ = false;
    std::size_t palavras_;
    std::unique_ptr<uint64_t[]> delimitadores_, aspas_, quebras_, especiais_;
    std::vector<std::string_view> campos_;
    std::vector<uint8_t> limpos_;
    std::string reescritos_;
    DivisorCampos completo_;
};
