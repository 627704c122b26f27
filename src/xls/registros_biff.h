#pragma once
// Walks the records of a BIFF8 stream: each record is a 2-byte id, a 2-byte length and
// that many bytes of data. Every access is bounds-checked; a record that runs past the
// end of the stream ends the walk and is reported as truncated.

#include <cstddef>
#include <cstdint>
#include <span>

namespace xls {

struct RegistroBiff {
    uint16_t id = 0;
    std::span<const uint8_t> dados;
    std::size_t posicao = 0; // offset of the record header in the stream
};

class LeitorRegistros {
public:
    explicit LeitorRegistros(std::span<const uint8_t> fluxo, std::size_t inicio = 0) : fluxo_(fluxo), pos_(inicio) {}

    // Next record, or false at the end of the stream (or when the next header or body
    // does not fit: then truncado() is true).
    bool proximo(RegistroBiff &registro)
    {
        if (pos_ + 4 > fluxo_.size()) {
            truncado_ = pos_ < fluxo_.size();
            return false;
        }
        const uint16_t id = uint16_t(fluxo_[pos_] | (fluxo_[pos_ + 1] << 8));
        const std::size_t tamanho = std::size_t(fluxo_[pos_ + 2] | (fluxo_[pos_ + 3] << 8));
        if (pos_ + 4 + tamanho > fluxo_.size()) {
            truncado_ = true;
            return false;
        }
        registro.id = id;
        registro.posicao = pos_;
        registro.dados = fluxo_.subspan(pos_ + 4, tamanho);
        pos_ += 4 + tamanho;
        return true;
    }

    // Peeks at the id of the next record without consuming it (0 at the end).
    uint16_t idSeguinte() const
    {
        if (pos_ + 4 > fluxo_.size())
            return 0;
        return uint16_t(fluxo_[pos_] | (fluxo_[pos_ + 1] << 8));
    }

    std::size_t posicao() const { return pos_; }
    void irPara(std::size_t pos) { pos_ = pos; }
    bool truncado() const { return truncado_; }

private:
    std::span<const uint8_t> fluxo_;
    std::size_t pos_ = 0;
    bool truncado_ = false;
};

inline uint16_t lerU16(std::span<const uint8_t> d, std::size_t i)
{
    return i + 2 <= d.size() ? uint16_t(d[i] | (d[i + 1] << 8)) : 0;
}

inline uint32_t lerU32(std::span<const uint8_t> d, std::size_t i)
{
    return i + 4 <= d.size()
               ? uint32_t(d[i]) | (uint32_t(d[i + 1]) << 8) | (uint32_t(d[i + 2]) << 16) | (uint32_t(d[i + 3]) << 24)
               : 0;
}

} // namespace xls
