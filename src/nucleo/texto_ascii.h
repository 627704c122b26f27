#pragma once
// Small helpers on ASCII text and line breaks, for readers that work on bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The letter in lower case when it is one of A to Z; any other character as it is.
template <typename Caractere>
constexpr Caractere MinusculaAscii(Caractere c)
{
    return c >= Caractere('A') && c <= Caractere('Z') ? Caractere(c + ('a' - 'A')) : c;
}

// The letter in upper case when it is one of a to z; any other character as it is.
template <typename Caractere>
constexpr Caractere MaiusculaAscii(Caractere c)
{
    return c >= Caractere('a') && c <= Caractere('z') ? Caractere(c - ('a' - 'A')) : c;
}

// Whether the character at i of texto ends a line: LF, or CR not followed by LF (CR LF is
// one break, ended by its LF).
inline bool TerminaLinha(std::string_view texto, std::size_t i)
{
    return texto[i] == '\n' || (texto[i] == '\r' && (i + 1 >= texto.size() || texto[i + 1] != '\n'));
}

// i is at a line break (CR or LF): where the next line starts, CR LF taken as one break.
inline std::size_t DepoisDaQuebra(std::string_view texto, std::size_t i)
{
    return texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n' ? i + 2 : i + 1;
}

// Where the line after the one holding posicao starts: past the next line break (CR LF as
// one), or the end of texto.
inline std::size_t InicioDaProximaLinha(std::string_view texto, std::size_t posicao)
{
    const std::size_t quebra = texto.find_first_of("\r\n", posicao);
    return quebra == std::string_view::npos ? texto.size() : DepoisDaQuebra(texto, quebra);
}

// The n bytes at q (n below 8) in the low bytes of a word (little-endian), zeros above
// them, read without touching a byte past q + n: the last bytes of a text a word at a time.
inline std::uint64_t PalavraCurta(const char *q, std::size_t n)
{
    if (n >= 4) {
        std::uint32_t baixo, alto;
        std::memcpy(&baixo, q, 4);
        std::memcpy(&alto, q + n - 4, 4);
        return baixo | std::uint64_t(alto) << (8 * (n - 4));
    }
    if (n == 0)
        return 0;
    const auto byte = [q](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(q[i])) << (8 * i); };
    return byte(0) | byte(n / 2) | byte(n - 1);
}
