#pragma once
// The records of a delimited text in blocks of whole records, read a window at a time from
// a FonteTexto and never held whole: memory goes with the window, not with the file. A
// block ends where a record ends (a quoted field over several lines is never cut, nor a
// CR LF), so the records of the blocks are those ParaCadaRegistro finds in the whole text.

#include "entrada/fonte_texto.h"
#include "entrada/texto_delimitado.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// About how many bytes of text a block holds.
inline constexpr std::size_t kJanelaLeitura = std::size_t(4) << 20;

class LeitorDeRegistros {
public:
    // Reads up to the end of the first record (the field names, when the text has them).
    // janela: the bytes read at a time (tests make it tiny to put every edge on one).
    explicit LeitorDeRegistros(const FonteTexto &fonte, std::size_t janela = kJanelaLeitura);

    // The delimiter the first two lines suggest (DetectarDelimitadorDoTexto).
    char delimitador() const { return delimitador_; }
    // The first record up to its line break, and its whole extent, break included. Valid
    // until the next block is read.
    std::string_view primeiroRegistro() const { return std::string_view(buf_).substr(0, primeiro_.fim); }
    std::string_view primeiroComQuebra() const { return std::string_view(buf_).substr(0, primeiro_.proximo); }
    // The blocks start after the first record rather than with it.
    void pularPrimeiro();

    // The next block of whole records into texto (emptied first); false at the end of the
    // text. A text without records still gives one (empty) block. registrosSaoLinhas: each
    // of its lines is a record (ParaCadaLinha gives them), no quoted field spans lines.
    bool proximoBloco(std::string &texto, bool &registrosSaoLinhas);

    // How many bytes of the source were read so far.
    std::uint64_t lidos() const { return lido_; }

    // The first quote that never closes: the block it lies in (-1: the first record, which
    // the blocks skip) and how many line breaks come before it in there.
    struct AspasAbertas {
        int bloco;
        std::size_t quebrasAntes;
    };
    const std::optional<AspasAbertas> &aspasAbertas() const { return aspas_; }
    // The line breaks the first record holds, when skipped.
    std::size_t quebrasDoPrimeiro() const { return quebrasDoPrimeiro_; }

private:
    void encher(std::size_t ate);
    void crescer();
    bool duasLinhasLidas() const;
    std::size_t proximaQuebra(std::size_t p, bool temCR) const;
    std::optional<LimiteRegistro> registroEm(std::size_t p, bool temCR, bool *ehLinha = nullptr);
    bool nuncaFecha(std::size_t aspas);
    std::size_t corte(bool &registrosSaoLinhas);

    const FonteTexto &fonte_;
    std::size_t janela_;
    std::string buf_, cru_;      // the text from the next record on; the bytes just read
    std::uint64_t base_ = 0;     // where buf_ starts in the text
    std::uint64_t lido_ = 0;     // the bytes of the source read into buf_
    bool fim_ = false;           // buf_ holds the text up to its end
    char delimitador_ = '\0';
    LimiteRegistro primeiro_{0, 0};
    int blocos_ = 0;
    std::optional<AspasAbertas> aspas_;
    std::size_t quebrasDoPrimeiro_ = 0;
    // Quotes (by their place in the text) found to close further on, or never.
    std::uint64_t fechaAdiante_ = UINT64_MAX, nuncaFecha_ = UINT64_MAX;
};

// The line breaks of texto, CR LF as one (the lines NumeroDaLinha counts past).
std::size_t ContarQuebras(std::string_view texto);
