#include "entrada/classificacao_utf8.h"

#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <tmmintrin.h>

ClasseUtf8 ClassificarUtf8PorCaractere(std::string_view s)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *const fim = p + s.size();
    bool soAscii = true;
    while (p < fim) {
        // Runs of ASCII go 16 bytes at a time, up to the next byte that is not.
        if (fim - p >= 16) {
            const int altos = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
            if (altos == 0) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(unsigned(altos));
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        soAscii = false;
        // Two-byte sequences (accented Latin letters) are by far the most common.
        if (b >= 0xC2 && b <= 0xDF && fim - p >= 2 && (p[1] & 0xC0) == 0x80) {
            p += 2;
            continue;
        }
        int seguintes;
        char32_t minimo;
        char32_t c;
        if ((b & 0xE0) == 0xC0) {
            seguintes = 1, minimo = 0x80, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            seguintes = 2, minimo = 0x800, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            seguintes = 3, minimo = 0x10000, c = b & 0x07;
        } else {
            return ClasseUtf8::Invalido;
        }
        if (fim - p <= seguintes)
            return ClasseUtf8::Invalido;
        for (int i = 1; i <= seguintes; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return ClasseUtf8::Invalido;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return ClasseUtf8::Invalido;
        p += seguintes + 1;
    }
    return soAscii ? ClasseUtf8::Ascii : ClasseUtf8::Valido;
}

namespace {

// Every fault of UTF-8 shows in a pair of neighbouring bytes, save a missing third or
// fourth byte. Three 16-entry tables, indexed by the high and the low half of the first
// byte of each pair and by the high half of the second, flag the faults each half allows;
// a pair is wrong where all three agree on a flag. A continuation after a continuation
// is wrong unless the byte two or three back starts a three- or four-byte character,
// which the last step checks.
enum : std::uint8_t {
    kCurto = 1 << 0,      // a lead byte not followed by a continuation
    kLongo = 1 << 1,      // a continuation after ASCII
    kExtenso3 = 1 << 2,   // E0 followed by 80-9F: an overlong three-byte form
    kGrande = 1 << 3,     // past U+10FFFF
    kSubstituto = 1 << 4, // ED followed by A0-BF: a surrogate
    kExtenso2 = 1 << 5,   // C0 or C1: an overlong two-byte form
    kGrande1000 = 1 << 6, // F5-FF followed by 80-8F: past U+10FFFF
    kExtenso4 = 1 << 6,   // F0 followed by 80-8F: an overlong four-byte form
    kDuasCont = 1 << 7,   // a continuation after a continuation
    kVaiUm = kCurto | kLongo | kDuasCont,
};

struct EstadoSsse3 {
    __m128i erro = _mm_setzero_si128(), anterior = _mm_setzero_si128(), incompleto = _mm_setzero_si128();
    bool soAscii = true;
};

__attribute__((target("ssse3"), always_inline)) inline void blocoSsse3(EstadoSsse3 &e, __m128i atual)
{
    if (_mm_movemask_epi8(atual) == 0) {
        e.erro = _mm_or_si128(e.erro, e.incompleto);
        e.incompleto = _mm_setzero_si128();
        e.anterior = atual;
        return;
    }
    e.soAscii = false;
    const __m128i primeiroAlto =
        _mm_setr_epi8(kLongo, kLongo, kLongo, kLongo, kLongo, kLongo, kLongo, kLongo, char(kDuasCont), char(kDuasCont),
                      char(kDuasCont), char(kDuasCont), kCurto | kExtenso2, kCurto, kCurto | kExtenso3 | kSubstituto,
                      kCurto | kGrande | kGrande1000 | kExtenso4);
    const __m128i primeiroBaixo =
        _mm_setr_epi8(char(kVaiUm | kExtenso3 | kExtenso2 | kExtenso4), char(kVaiUm | kExtenso2), char(kVaiUm),
                      char(kVaiUm), char(kVaiUm | kGrande), char(kVaiUm | kGrande | kGrande1000),
                      char(kVaiUm | kGrande | kGrande1000), char(kVaiUm | kGrande | kGrande1000),
                      char(kVaiUm | kGrande | kGrande1000), char(kVaiUm | kGrande | kGrande1000),
                      char(kVaiUm | kGrande | kGrande1000), char(kVaiUm | kGrande | kGrande1000),
                      char(kVaiUm | kGrande | kGrande1000), char(kVaiUm | kGrande | kGrande1000 | kSubstituto),
                      char(kVaiUm | kGrande | kGrande1000), char(kVaiUm | kGrande | kGrande1000));
    const __m128i segundoAlto =
        _mm_setr_epi8(kCurto, kCurto, kCurto, kCurto, kCurto, kCurto, kCurto, kCurto,
                      char(kLongo | kExtenso2 | kDuasCont | kExtenso3 | kGrande1000 | kExtenso4),
                      char(kLongo | kExtenso2 | kDuasCont | kExtenso3 | kGrande),
                      char(kLongo | kExtenso2 | kDuasCont | kSubstituto | kGrande),
                      char(kLongo | kExtenso2 | kDuasCont | kSubstituto | kGrande), kCurto, kCurto, kCurto, kCurto);
    // A block that ends inside a character: its last byte starts one of two or more
    // bytes, the one before it one of three or four, the one before that one of four.
    const __m128i maximosNoFim = _mm_setr_epi8(char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                               char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                               char(0xFF), char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    const __m128i baixos = _mm_set1_epi8(0x0F);
    const __m128i antes1 = _mm_alignr_epi8(atual, e.anterior, 15);
    const __m128i casos =
        _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(primeiroAlto, _mm_and_si128(_mm_srli_epi16(antes1, 4), baixos)),
                                    _mm_shuffle_epi8(primeiroBaixo, _mm_and_si128(antes1, baixos))),
                      _mm_shuffle_epi8(segundoAlto, _mm_and_si128(_mm_srli_epi16(atual, 4), baixos)));
    const __m128i terceiro = _mm_subs_epu8(_mm_alignr_epi8(atual, e.anterior, 14), _mm_set1_epi8(char(0xE0 - 0x80)));
    const __m128i quarto = _mm_subs_epu8(_mm_alignr_epi8(atual, e.anterior, 13), _mm_set1_epi8(char(0xF0 - 0x80)));
    const __m128i esperaDuas = _mm_and_si128(_mm_or_si128(terceiro, quarto), _mm_set1_epi8(char(0x80)));
    e.erro = _mm_or_si128(e.erro, _mm_xor_si128(esperaDuas, casos));
    e.incompleto = _mm_subs_epu8(atual, maximosNoFim);
    e.anterior = atual;
}

__attribute__((target("ssse3"))) bool semErro(__m128i erro)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(erro, _mm_setzero_si128())) == 0xFFFF;
}

__attribute__((target("ssse3"))) ClasseUtf8 classificarSsse3(std::string_view s)
{
    EstadoSsse3 e;
    std::size_t i = 0;
    for (; i + 16 <= s.size(); i += 16) {
        blocoSsse3(e, _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data() + i)));
        // Stopping early pays once the text is known to be bad.
        if ((i & 4095) == 0 && !semErro(e.erro))
            return ClasseUtf8::Invalido;
    }
    if (i < s.size()) { // the rest, followed by zeros (ASCII)
        alignas(16) char resto[16] = {};
        std::memcpy(resto, s.data() + i, s.size() - i);
        blocoSsse3(e, _mm_load_si128(reinterpret_cast<const __m128i *>(resto)));
    }
    if (!semErro(_mm_or_si128(e.erro, e.incompleto)))
        return ClasseUtf8::Invalido;
    return e.soAscii ? ClasseUtf8::Ascii : ClasseUtf8::Valido;
}

} // namespace

ClasseUtf8 ClassificarUtf8(std::string_view bytes)
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3 ? classificarSsse3(bytes) : ClassificarUtf8PorCaractere(bytes);
}
