#pragma once
// Where the bytes of a delimited text come from when it is read a window at a time rather
// than whole: a file, read at any position on demand, or a text already in memory. It
// knows how its bytes become text (UTF-8) by the rules of LerArquivoTexto: as they are
// (UTF-8, checked as they are used), after a UTF-8 byte-order mark, or decoded in the code
// page once they turn out not to be UTF-8. What windows cannot decode (UTF-16, or an
// encoding the user chose, or a code page other than Windows-1252) is read whole.

#include "entrada/leitura_texto.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class FonteTexto {
public:
    enum class Leitura {
        ComoEsta,       // text already decoded (in memory), or bytes known to be UTF-8
        Utf8AVerificar, // taken for UTF-8 until a window shows it is not
        Utf8ComMarca,   // after a UTF-8 byte-order mark: bytes that are not UTF-8 are an error
        PaginaDeCodigo  // Windows-1252, decoded window by window
    };

    // A text already in memory (UTF-8), read as it is; it must outlive the source.
    static FonteTexto DoTexto(std::string_view utf8);
    // Opens the file, or throws ErroEntrada saying why it cannot.
    static FonteTexto DoArquivo(const QString &caminho);

    std::uint64_t tamanho() const { return tamanho_; } // the bytes of the text (a byte-order mark aside)
    bool vazia() const { return tamanho_ == 0; }
    Leitura leitura() const { return leitura_; }

    // Up to maximo bytes from posicao on (0: the text's first byte); fewer only at the
    // end. Throws ErroEntrada when the file cannot be read.
    std::size_t ler(std::uint64_t posicao, char *destino, std::size_t maximo) const;
    // Appends bytes read by ler as text: as they are, or decoded in the code page.
    void acrescentarTexto(std::string &texto, std::string_view bytes) const;

    // The bytes were found not to be UTF-8. Taken for UTF-8 until now, they are decoded in
    // the code page from here on (and the reading starts again); after a byte-order mark,
    // throws ErroEntrada as LerArquivoTexto would.
    void foraDoUtf8();
    // Whether every byte is UTF-8, read through once a window at a time.
    bool todaUtf8() const;
    // Decides how the bytes are read before the first window is used, by reading them
    // through once: for a destination that cannot start again.
    void decidirAntes();

private:
    std::shared_ptr<const std::string> inteiro_; // a text read whole (LerArquivoTexto)
    std::string_view memoria_;                   // the text, when it lies in memory
    std::shared_ptr<class QFile> arquivo_;
    QString caminho_;
    std::uint64_t inicio_ = 0, tamanho_ = 0;
    Leitura leitura_ = Leitura::ComoEsta;
};
