#pragma once
// The zip container of a workbook: its parts read as streams, with the sizes they claim
// checked before anything is expanded.

#include "xls/progresso_leitura.h"

#include <QString>
#include <cstdint>
#include <memory>

struct zip;
struct zip_file;

namespace xlsx {

class PacoteZip;

// One part being read, piece by piece.
class ParteZip {
public:
    ~ParteZip();
    ParteZip(const ParteZip &) = delete;
    ParteZip &operator=(const ParteZip &) = delete;

    // Up to n bytes into destino; 0 at the end. Throws ErroXls when the part expands
    // beyond what its entry claims or the data are damaged.
    std::size_t ler(char *destino, std::size_t n);
    const QString &nome() const { return nome_; }
    uint64_t tamanho() const { return tamanho_; } // the size on expansion it claims

private:
    friend class PacoteZip;
    ParteZip(zip_file *arquivo, QString nome, uint64_t tamanho, xls::AvancoLeitura *avanco)
        : arquivo_(arquivo), nome_(std::move(nome)), tamanho_(tamanho), avanco_(avanco)
    {
    }
    zip_file *arquivo_;
    QString nome_;
    uint64_t tamanho_;
    uint64_t lidos_ = 0;
    xls::AvancoLeitura *avanco_;
};

class PacoteZip {
public:
    // Throws ErroXls when the file cannot be opened or is no zip archive.
    explicit PacoteZip(const QString &arquivo);
    ~PacoteZip();
    PacoteZip(const PacoteZip &) = delete;
    PacoteZip &operator=(const PacoteZip &) = delete;

    bool existe(const QString &parte) const;
    // Opens a part (a name without the leading '/'). Throws ErroXls when it is missing or
    // its claimed expansion is out of proportion (more than 100 times its compressed size,
    // or more than 2 GB).
    std::unique_ptr<ParteZip> abrir(const QString &parte) const;
    // The size on expansion the part claims (0 when it is missing).
    uint64_t tamanho(const QString &parte) const;
    // Parts opened from now on tell avanco of the bytes they expand (nullptr: nobody asks).
    void acompanhar(xls::AvancoLeitura *avanco) { avanco_ = avanco; }
    xls::AvancoLeitura *avanco() const { return avanco_; }

private:
    int64_t indice(const QString &parte) const;
    zip *zip_ = nullptr;
    xls::AvancoLeitura *avanco_ = nullptr;
};

// Whether the first bytes of a file are those of a zip archive.
bool comecaComoZip(const QString &arquivo);

} // namespace xlsx
