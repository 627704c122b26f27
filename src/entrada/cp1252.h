#pragma once
// The Windows-1252 code page, the default ANSI code page of the files we read and write.

#include <array>

// Unicode of the bytes 0x80 to 0x9F (the bytes from 0xA0 are their own code points).
// The five bytes the code page leaves undefined keep their own value, as Windows does,
// so no byte is ever lost on reading and every such character can be written back.
inline constexpr std::array<char16_t, 32> kCp1252Altos = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
