#pragma once
// How far the writing of a workbook got, for a caller that shows it sheet by sheet.

#include "xls/escritor_xls.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace xls {

// Spreads a share [de, ate) of the save over the sheets' rows, telling the sheet at work.
class AvancoFolhas {
public:
    AvancoFolhas(const ProgressoPasta &progresso, const std::vector<const FonteFolha *> &folhas, int de, int ate)
        : progresso_(progresso), de_(de), ate_(ate), folhas_(int(folhas.size()))
    {
        for (const FonteFolha *f : folhas) {
            antes_.push_back(total_);
            total_ += f ? std::max(0, f->linhas()) : 0;
        }
    }
    // Row linha of sheet folha (from 0) is next; told every few thousand rows.
    void linha(int folha, int linha)
    {
        if (progresso_ && linha % 4096 == 0)
            informar(folha, antes_[std::size_t(folha)] + linha);
    }
    // The whole share done, with the last sheet at work.
    void concluido()
    {
        if (progresso_)
            progresso_(folhas_, folhas_, ate_);
    }

private:
    void informar(int folha, long long feitas)
    {
        const long long faixa = ate_ - de_;
        progresso_(folha + 1, folhas_, de_ + int(total_ > 0 ? faixa * feitas / total_ : 0));
    }

    const ProgressoPasta &progresso_;
    int de_, ate_, folhas_;
    long long total_ = 0;
    std::vector<long long> antes_;
};

// Share of a .xls save spent reading the cells; writing the file takes the rest.
constexpr int kPorMilCelulas = 700;

// The container's writing (told in thousandths of its bytes) as the rest of the save,
// with the last sheet at work.
inline std::function<void(int porMil)> gravacaoDoConteiner(const ProgressoPasta &progresso, int folhas)
{
    if (!progresso)
        return {};
    return [&progresso, folhas](int porMil) {
        progresso(folhas, folhas, kPorMilCelulas + (1000 - kPorMilCelulas) * porMil / 1000);
    };
}

} // namespace xls
