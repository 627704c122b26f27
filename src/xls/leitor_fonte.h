#pragma once
// Where the reader takes the records of the "Workbook" stream from: bytes in memory, or
// the stream inside the file, read piece by piece so that a large workbook is never held
// whole in memory.

#include "xls/progresso_leitura.h"
#include "xls/registros_biff.h"

#include <QString>
#include <memory>
#include <vector>

namespace xls {

class FonteRegistros {
public:
    virtual ~FonteRegistros() = default;
    // The next record; its data stay valid until the next call. False at the end of the
    // stream or when the record does not fit in what is left (then truncado()).
    virtual bool proximo(RegistroBiff &registro) = 0;
    virtual uint16_t idSeguinte() = 0; // 0 at the end
    virtual void irPara(std::size_t posicao) = 0;
    virtual std::size_t tamanho() const = 0;
    virtual bool truncado() const = 0;

    // Told of the bytes as they are read from the file (nullptr: nobody asks).
    void acompanhar(AvancoLeitura *avanco) { avanco_ = avanco; }
    AvancoLeitura *avanco() const { return avanco_; }

protected:
    AvancoLeitura *avanco_ = nullptr;
};

class FonteMemoria : public FonteRegistros {
public:
    explicit FonteMemoria(std::span<const uint8_t> fluxo) : fluxo_(fluxo), leitor_(fluxo) {}
    bool proximo(RegistroBiff &r) override { return leitor_.proximo(r); }
    uint16_t idSeguinte() override { return leitor_.idSeguinte(); }
    void irPara(std::size_t posicao) override { leitor_ = LeitorRegistros(fluxo_, posicao); }
    std::size_t tamanho() const override { return fluxo_.size(); }
    bool truncado() const override { return leitor_.truncado(); }

private:
    std::span<const uint8_t> fluxo_;
    LeitorRegistros leitor_;
};

// The "Workbook" stream of an OLE2 file ("Book" when there is no "Workbook"). Throws
// ErroXls when the file is missing, is no OLE2 container or has neither stream.
std::unique_ptr<FonteRegistros> abrirFonteArquivo(const QString &arquivo);

} // namespace xls
