#pragma once
// Strings of a BIFF8 stream: the bytes of a record and of the CONTINUE records after it
// read as one sequence, where character data split at a record boundary resumes with a
// fresh option byte (8-bit or 16-bit characters).

#include "xls/registros_biff.h"

#include <QString>
#include <vector>

namespace xls {

class FonteRegistros;

class FluxoContinuado {
public:
    void adicionar(std::span<const uint8_t> segmento) // copied: records do not outlive the next one
    {
        if (!segmento.empty()) {
            dados_.insert(dados_.end(), segmento.begin(), segmento.end());
            limites_.push_back(dados_.size());
        }
    }
    // Takes the record and every CONTINUE record right after it from fonte.
    void adicionarRegistroEContinuacoes(const RegistroBiff &registro, FonteRegistros &fonte);

    bool fim() const { return pos_ >= dados_.size(); }
    std::size_t restante() const { return dados_.size() - pos_; } // bytes not yet read
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    void pular(std::size_t n);
    // cch characters, 8-bit (altos false) or 16-bit, continuing across segment boundaries.
    QString caracteres(std::size_t cch, bool altos);
    // An XLUnicodeRichExtendedString (16-bit count) or an XLUnicodeString (runs and
    // extended data absent when the option byte says so).
    QString stringUnicode(bool contagem16 = true);

private:
    std::size_t fimDoSegmento() const; // end of the segment pos_ is in
    std::vector<uint8_t> dados_;
    std::vector<std::size_t> limites_; // end offset of each segment
    std::size_t seg_ = 0, pos_ = 0;
};

// Decodes an XLUnicodeString at offset i of one record (no CONTINUE); returns false if it
// does not fit. contagem16: a 16-bit character count, else 8-bit.
bool lerStringSimples(std::span<const uint8_t> d, std::size_t i, bool contagem16, QString &saida,
                      std::size_t *fim = nullptr);

// The shared string table of an SST record and its CONTINUE records.
std::vector<QString> lerTabelaStrings(FluxoContinuado &sst);

[[noreturn]] void erroCorrompido(const QString &detalhe);

} // namespace xls
