#pragma once
// Small helpers on ASCII text and line breaks, for readers that work on bytes.

#include <cstddef>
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
