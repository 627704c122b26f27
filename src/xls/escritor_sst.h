#pragma once
// The workbook's shared string table as the writer builds it: the strings an existing
// workbook already had (kept as they were, rich text and phonetic data included) followed
// by the new texts, each distinct text stored once.
//
// The new texts are not copied: the table keeps where each one was first seen (its
// sheet, row and column) and reads it again from that sheet's source when it needs it.
// A save of a million rows would otherwise hold a second copy of every distinct value.

#include "xls/escritor_xls.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TabelaSst {
public:
    // Loads the strings of an existing table: the body of its SST record and of each
    // CONTINUE record after it. Throws ErroXls when the table is damaged.
    void carregarExistente(const std::vector<std::span<const uint8_t>> &corpos);

    // The sheet whose cells the next indice() calls come from. Until the table is written,
    // its texts stay as and where its source gave them (see FonteFolha); sheets come in
    // the order of their texts.
    void iniciarFolha(const FonteFolha &fonte);
    // A text on its way to be looked up. Lookups are made in two steps so that a caller
    // with several texts can have their slots, then the texts those hold, come from
    // memory together: procurar() starts bringing in the slot, antecipar() (once it is
    // near) the text it will be compared with.
    struct Procura {
        std::string_view utf8;
        std::size_t hash = 0;
        uint32_t candidato = 0; // 1 + the new text antecipar() found in the slot, or 0
        std::string_view textoCandidato;
    };
    Procura procurar(std::string_view utf8) const;
    void antecipar(Procura &procura) const;
    // Index of the text of the cell (linha, coluna) of the current sheet: added at the end
    // when not seen before among the new texts; unidades receives its length in UTF-16
    // code units. Counts one more reference.
    uint32_t indice(const Procura &procura, int linha, int coluna, int &unidades);
    // The index of a text indice() was given, without counting a reference.
    uint32_t buscar(const Procura &procura) const;

    // A hint before many indice() calls: at most textos more texts. The room is only
    // reserved: pages never written never take memory, and nothing is copied as the
    // table grows.
    void reservar(std::size_t textos);

    uint32_t unicas() const { return uint32_t(existentes_.size() + locais_.size()); }
    bool vazia() const { return unicas() == 0; }

    // Appends the SST record (with CONTINUE records as needed) and the EXTSST record to
    // saida; saida's positions are the stream's, as EXTSST needs absolute offsets.
    // descarregar, if given, is handed saida's bytes between two records whenever it holds
    // a megabyte or more, and saida is emptied: positions go on counting them.
    void gravar(QByteArray &saida, const std::function<void(const QByteArray &)> &descarregar = {}) const;

    // At least the number of bytes gravar() appends.
    qsizetype bytesMaximos() const;

private:
    struct Existente {
        uint32_t inicio = 0; // in pool_: the characters, then the formatting runs and phonetic data
        uint16_t caracteres = 0;
        bool alto = false;    // characters stored as UTF-16 (else one byte each)
        uint16_t trechos = 0; // formatting runs (4 bytes each)
        bool temExt = false;
        uint32_t bytesExt = 0;
    };
    std::string_view novo(uint32_t k) const;
    uint32_t novas() const { return uint32_t(locais_.size()); }
    std::size_t lugar(const Procura &procura) const;
    void ocupar(std::size_t lugar, uint32_t k, std::size_t hash);
    void crescerTabela();

    std::vector<Existente> existentes_;
    QByteArray pool_;
    uint32_t referenciasExistentes_ = 0;
    uint32_t referenciasNovas_ = 0;

    // Where each new text was first seen: its sheet's number (the low 8 bits; with more
    // than 256 sheets, the sheet whose first new text number is the greatest one not
    // above it) << 24 | row << 8 | column.
    std::vector<uint32_t> locais_;
    std::vector<const FonteFolha *> folhas_;
    std::vector<uint32_t> primeirasDasFolhas_; // per sheet of folhas_: its first new text number
    // A slot of the open-addressing table: 1 + a new text's number (0 = free) and 8 bits
    // of that text's hash, side by side, so that a probe reads one place in memory.
    struct Vaga {
        uint8_t marca;
        uint8_t numero[4];
        uint32_t texto() const;
    };
    std::vector<Vaga> tabela_;
    qsizetype bytesCaracteres_ = 0; // of the new texts, as stored
};

} // namespace xls
