#pragma once
// Strings of a BIFF8 stream: the bytes of a record and of the CONTINUE records after it
// read as one sequence, where character data split at a record boundary resumes with a
// fresh option byte (8-bit or 16-bit characters).

#include "registros_biff.h"

#include <QString>
#include <vector>

namespace xls {

class FluxoContinuado {
public:
    void adicionar(std::span<const uint8_t> segmento)
    {
        if (!segmento.empty()) {
            segmentos_.push_back(segmento);
            restante_ += segmento.size();
        }
    }
    // Takes the record and every CONTINUE record right after it from leitor.
    void adicionarRegistroEContinuacoes(const RegistroBiff &registro, LeitorRegistros &leitor);

    bool fim() const { return seg_ >= segmentos_.size(); }
    std::size_t restante() const { return restante_; } // bytes not yet read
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
    void avancarSegmentoSeFim();
    std::vector<std::span<const uint8_t>> segmentos_;
    std::size_t seg_ = 0, pos_ = 0, restante_ = 0;
};

// Decodes an XLUnicodeString at offset i of one record (no CONTINUE); returns false if it
// does not fit. contagem16: a 16-bit character count, else 8-bit.
bool lerStringSimples(std::span<const uint8_t> d, std::size_t i, bool contagem16, QString &saida,
                      std::size_t *fim = nullptr);

// The shared string table of an SST record and its CONTINUE records.
std::vector<QString> lerTabelaStrings(FluxoContinuado &sst);

[[noreturn]] void erroCorrompido(const QString &detalhe);

} // namespace xls
