#pragma once
// The Windows-1252 code page, the default ANSI code page of the files we read and write.

#include <array>
#include <cstddef>
#include <string_view>

// Unicode of the bytes 0x80 to 0x9F (the bytes from 0xA0 are their own code points).
// The five bytes the code page leaves undefined keep their own value, as Windows does,
// so no byte is ever lost on reading and every such character can be written back.
inline constexpr std::array<char16_t, 32> kCp1252Altos = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a code point from 0x80, or -1 when the code page lacks it.
inline int ByteCp1252(char32_t c)
{
    static const auto tabela = [] {
        std::array<unsigned char, 0x10000> t{}; // 0: not in the code page
        for (unsigned b = 0xA0; b <= 0xFF; ++b)
            t[b] = static_cast<unsigned char>(b);
        for (std::size_t i = 0; i < kCp1252Altos.size(); ++i)
            t[kCp1252Altos[i]] = static_cast<unsigned char>(0x80 + i);
        return t;
    }();
    if (c >= 0x10000)
        return -1;
    const unsigned char b = tabela[c];
    return b == 0 ? -1 : b;
}

// The character at p of a text known to be valid UTF-8 (one this program decoded or
// built); p moves past it.
inline char32_t ProximoCodigoUtf8(std::string_view s, std::size_t &p)
{
    const unsigned char b = static_cast<unsigned char>(s[p]);
    int seguintes = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = seguintes == 3 ? b & 0x07 : seguintes == 2 ? b & 0x0F : seguintes == 1 ? b & 0x1F : b;
    ++p;
    while (seguintes-- > 0 && p < s.size())
        c = (c << 6) | (static_cast<unsigned char>(s[p++]) & 0x3F);
    return c;
}
