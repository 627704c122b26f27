#pragma once
// A regular file's bytes mapped into memory, read where they lie instead of copied: a large
// conversion starts at once and its input takes no memory of its own.

#include <QString>
#include <string_view>

class ArquivoMapeado {
public:
    // Maps the file at caminho; bytes() stays empty when it is no regular, non-empty file
    // that can be mapped (the caller then reads it the usual way).
    explicit ArquivoMapeado(const QString &caminho);
    ~ArquivoMapeado();
    ArquivoMapeado(const ArquivoMapeado &) = delete;
    ArquivoMapeado &operator=(const ArquivoMapeado &) = delete;

    std::string_view bytes() const { return {static_cast<const char *>(mapa_), tamanho_}; }

private:
    void *mapa_ = nullptr;
    std::size_t tamanho_ = 0;
};
