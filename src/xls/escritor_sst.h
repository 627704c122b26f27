#pragma once
// The workbook's shared string table as the writer builds it: the strings an existing
// workbook already had (kept as they were, rich text and phonetic data included) followed
// by the new texts, each distinct text stored once.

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

    // Index of the UTF-8 text, added at the end when not seen before among the new texts;
    // unidades receives its length in UTF-16 code units. Counts one more reference.
    uint32_t indice(std::string_view utf8, int &unidades);
    // The index of a text indice() was given, without counting a reference.
    uint32_t buscar(std::string_view utf8) const;

    // A hint before many indice() calls: at most textos more texts of bytes bytes in all.
    // The room is only reserved: pages never written never take memory, and nothing is
    // copied as the table grows.
    void reservar(std::size_t textos, std::size_t bytes);

    uint32_t unicas() const { return uint32_t(existentes_.size() + inicios_.size() - 1); }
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
    std::string_view novo(uint32_t k) const { return {textos_.data() + inicios_[k], inicios_[k + 1] - inicios_[k]}; }
    std::size_t lugar(std::string_view utf8, std::size_t hash) const;
    void ocupar(std::size_t lugar, uint32_t k, std::size_t hash);
    void crescerTabela();

    std::vector<Existente> existentes_;
    QByteArray pool_;
    uint32_t referenciasExistentes_ = 0;
    uint32_t referenciasNovas_ = 0;

    std::string textos_;               // the new texts, UTF-8, one after the other
    std::vector<uint32_t> inicios_{0}; // where each new text starts in textos_ (plus the end)
    std::vector<uint32_t> tabela_;     // open addressing: 1 + new text number, 0 = free
    std::vector<uint8_t> marcas_;      // per slot of tabela_: 8 bits of its text's hash
    qsizetype bytesCaracteres_ = 0;    // of the new texts, as stored
};

} // namespace xls
