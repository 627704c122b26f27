#pragma once
// How far the reading of a workbook got, for a caller that shows it and may stop it.
// Told as the bytes come in, a piece at a time, never per cell.

#include <algorithm>
#include <cstdint>
#include <functional>

namespace xls {

// Told now and then how far a reading got, in thousandths, rising to 1000 at its end. It
// may throw to stop the reading: the exception leaves the reader, which keeps nothing of
// what it read.
using ProgressoLeitura = std::function<void(int porMil)>;

// Turns the bytes read into thousandths, stage by stage (a part, a pass over a stream).
class AvancoLeitura {
public:
    explicit AvancoLeitura(const ProgressoLeitura &progresso) : progresso_(progresso) {}
    AvancoLeitura(const AvancoLeitura &) = delete;
    AvancoLeitura &operator=(const AvancoLeitura &) = delete;

    // From here on, reading bytes [inicio, fim) of what is read takes the bar over [de, ate).
    void etapa(uint64_t inicio, uint64_t fim, int de, int ate)
    {
        inicio_ = inicio;
        fim_ = std::max(inicio, fim);
        de_ = de;
        ate_ = std::max(de, ate);
    }
    // The reading got to byte posicao of the stage. The bar never goes back: what is read
    // a second time keeps it where it was.
    void em(uint64_t posicao)
    {
        if (!progresso_)
            return;
        const uint64_t feitos = std::clamp(posicao, inicio_, fim_) - inicio_;
        const int porMil = de_ + int(fim_ > inicio_ ? uint64_t(ate_ - de_) * feitos / (fim_ - inicio_) : 0);
        atual_ = std::max(atual_, porMil);
        progresso_(atual_);
    }
    // Tells the same again, for work between two pieces that reads nothing: the caller can
    // still stop it there.
    void manter()
    {
        if (progresso_)
            progresso_(atual_);
    }
    void concluir()
    {
        if (progresso_)
            progresso_(atual_ = 1000);
    }

private:
    const ProgressoLeitura &progresso_;
    uint64_t inicio_ = 0, fim_ = 0;
    int de_ = 0, ate_ = 0, atual_ = 0;
};

} // namespace xls
