/*
 * Turns long doubles into short decimal digits and reads them from text, for the number masks.
 * ParaDecimal first tries an exact integer route: it reads the x86 extended layout of x and scales
 * it with 128-bit arithmetic to an 18-digit integer. When the layout differs or the scaling would
 * not fit, it falls back to the C library's %e. ArredondarDecimal then cuts those digits to the
 * precision a mask wants, and EscreverFormaGeral chains both to write the general form;
 * LerNumeroDecimal checks the text's shape itself and leaves the conversion to strtold_l under the
 * C locale.
 */
#include "layout/decimal_estendido.h"

#include "layout/texto_mascara.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace {

// A GCC and Clang extension, named as one so that -Wpedantic lets it be.
__extension__ typedef unsigned __int128 u128;

constexpr uint64_t kPotencias10[20] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL,
                                       1000000000000000000ULL,
                                       10000000000000000000ULL};

// base^k; 5^27 and 10^38 are the largest the callers need.
u128 potencia(unsigned base, int k)
{
    u128 p = 1;
    for (int i = 0; i < k; ++i)
        p *= base;
    return p;
}

// num / den rounded to nearest, ties to even.
u128 dividirArredondando(u128 num, u128 den)
{
    // Twice the remainder against den decides: 7/2 gives 4 because 3 is odd, and 5/2 gives 2
    // because 2 is even.
    u128 q = num / den, r = num % den;
    const u128 dobro = r * 2; // r < den < 2^127
    if (dobro > den || (dobro == den && (q & 1)))
        ++q;
    return q;
}

// num / 2^s rounded to nearest, ties to even (s < 128).
u128 deslocarArredondando(u128 num, int s)
{
    if (s == 0)
        return num;
    // r is what the shift drops and metade exactly half a unit: 6 >> 2 is 1 with r = 2 = metade,
    // and the odd 1 rounds up to 2.
    const u128 q = num >> s;
    const u128 r = num & ((u128(1) << s) - 1);
    const u128 metade = u128(1) << (s - 1);
    return r > metade || (r == metade && (q & 1)) ? q + 1 : q;
}

// round(m × 2^e2 × 10^k) when it can be computed in 128 bits; false otherwise.
bool escalar(uint64_t m, int e2, int k, u128 &n)
{
    // With e2 >= 0, x is the integer m × 2^e2, below 2^127 while e2 ≤ 63, so only k ≤ 0 is
    // handled, as a rounded division by 10^-k.
    if (e2 >= 0) {
        if (e2 > 63 || k > 0 || -k > 38)
            return false;
        n = dividirArredondando(u128(m) << e2, potencia(10, -k));
        return true;
    }
    const int f = -e2;
    if (k >= 0) {
        // m × 5^k × 2^(k - f)
        if (k > 27)
            return false;
        // 5^27 is below 2^63, so num fits; a negative s means 10^k brings more factors of 2 than x
        // has fractional bits, so num is shifted left instead of rounded.
        const u128 num = u128(m) * potencia(5, k);
        const int s = f - k;
        if (s < 0) {
            if (-s > 10)
                return false;
            n = num << -s;
        } else {
            if (s >= 128)
                return false;
            n = deslocarArredondando(num, s);
        }
        return true;
    }
    if (f > 60 || -k > 19)
        return false;
    n = dividirArredondando(m, u128(kPotencias10[-k]) << f);
    return true;
}

// Writes n's digits most significant first and drops trailing zeros, the point's position going in
// expoente: 150000000000000000 with expoente 3 is 0.15 × 10^3.
void digitosDoInteiro(uint64_t n, int expoente, DecimalCurto &d)
{
    char tmp[20];
    int t = 0;
    while (n != 0) {
        tmp[t++] = char('0' + n % 10);
        n /= 10;
    }
    d.n = 0;
    for (int i = t - 1; i >= 0; --i)
        d.digitos[d.n++] = tmp[i];
    while (d.n > 0 && d.digitos[d.n - 1] == '0')
        --d.n;
    d.expoente = expoente;
}

// The exact way for any long double: the C library's correctly rounded %e.
void paraDecimalLento(long double x, DecimalCurto &d)
{
    char texto[64];
    // %.17Le prints 18 significant digits as d.ddd…e±XX: 1.5 becomes 1.50000000000000000e+00, read
    // as the digits 15 and expoente 0 + 1 = 1.
    std::snprintf(texto, sizeof texto, "%.17Le", x);
    // The point may be whatever LC_NUMERIC says; only the digits and the exponent count.
    d.n = 0;
    const char *p = texto;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && d.n < 18)
            d.digitos[d.n++] = *p;
    const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
    while (d.n > 0 && d.digitos[d.n - 1] == '0')
        --d.n;
    d.expoente = d.n == 0 ? 0 : exp10 + 1;
}

// Exact route for the x86 80-bit layout: the low 8 bytes are the mantissa with its integer bit
// explicit, the next 2 the sign and a 15-bit exponent biased by 16383. It guesses the decimal
// exponent dec, computes n = round(x × 10^(17 - dec)) and moves dec until n has exactly 18 digits.
// For x = 1: m = 2^63, e2 = -63, dec = 0, n = 2^63 × 5^17 >> 46 = 10^17, the digit 1 with expoente
// 1.
bool paraDecimalRapido(long double x, DecimalCurto &d)
{
    if constexpr (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10) {
        return false;
    } else {
        uint64_t m;
        uint16_t sinalExpoente;
        std::memcpy(&m, &x, 8);
        std::memcpy(&sinalExpoente, reinterpret_cast<const char *>(&x) + 8, 2);
        const int e = sinalExpoente & 0x7fff;
        if (e == 0 || e == 0x7fff || !(m >> 63))
            return false;              // subnormal, infinite or not a number
        const int e2 = e - 16383 - 63; // x = m × 2^e2
        // floor(log10 x) is this or one more.
        int dec = int((long long)(63 + e2) * 30103 / 100000);
        // 30103/100000 approximates log10 2; for a negative binary exponent the magnitude is
        // divided rounding up, so that dec is rounded down and not toward zero.
        if (63 + e2 < 0)
            dec = -int((-(long long)(63 + e2) * 30103 + 99999) / 100000);
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            u128 n;
            if (!escalar(m, e2, 17 - dec, n))
                return false;
            if (n >= kPotencias10[18]) {
                ++dec;
                continue;
            }
            if (n < kPotencias10[17]) {
                --dec;
                continue;
            }
            digitosDoInteiro(uint64_t(n), dec + 1, d);
            return true;
        }
        return false;
    }
}

// One C locale for the process, created on first use, so strtold_l reads '.' whatever LC_NUMERIC
// the program has set.
locale_t localeC()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

void ParaDecimal(long double x, DecimalCurto &d)
{
    d.negativo = x < 0;
    if (x == 0) {
        d.n = 0;
        d.expoente = 0;
        return;
    }
    const long double absoluto = x < 0 ? -x : x;
    if (!paraDecimalRapido(absoluto, d))
        paraDecimalLento(absoluto, d);
}

// Rounds on the first dropped digit alone: digits 1995 kept to 3 drop a 5, the 9s carry into the 1
// and leave the single digit 2; digits 999 kept to 2 become 1 with expoente one higher.
void ArredondarDecimal(DecimalCurto &d, int algarismos)
{
    if (algarismos >= d.n)
        return;
    if (algarismos < 0) {
        d.n = 0;
        d.expoente = 0;
        return;
    }
    const bool sobe = d.digitos[algarismos] >= '5';
    d.n = algarismos;
    if (sobe) {
        int i = algarismos - 1;
        while (i >= 0 && d.digitos[i] == '9')
            --i;
        if (i < 0) {
            d.digitos[0] = '1';
            d.n = 1;
            ++d.expoente;
        } else {
            ++d.digitos[i];
            d.n = i + 1;
        }
    }
    while (d.n > 0 && d.digitos[d.n - 1] == '0')
        --d.n;
    if (d.n == 0)
        d.expoente = 0;
}

// Only U+0020 spaces are trimmed, and the separator becomes '.' for strtold_l. With ',' as
// separator, "1,5,0" and "2e" are refused, while ",5" and "5," are read.
bool LerNumeroDecimal(QStringView texto, QChar separadorDecimal, long double &valor)
{
    qsizetype i = 0, fim = texto.size();
    while (i < fim && texto[i] == u' ')
        ++i;
    while (fim > i && texto[fim - 1] == u' ')
        --fim;
    std::string ascii;
    ascii.reserve(size_t(fim - i));
    if (i < fim && (texto[i] == u'+' || texto[i] == u'-'))
        ascii += char(texto[i++].unicode());
    int algarismos = 0;
    bool separador = false;
    for (; i < fim; ++i) {
        const QChar c = texto[i];
        if (c >= u'0' && c <= u'9') {
            ascii += char(c.unicode());
            ++algarismos;
        } else if (c == separadorDecimal && !separador) {
            ascii += '.';
            separador = true;
        } else {
            break;
        }
    }
    if (algarismos == 0)
        return false;
    if (i < fim && (texto[i] == u'e' || texto[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < fim && (texto[i] == u'+' || texto[i] == u'-'))
            ascii += char(texto[i++].unicode());
        const qsizetype inicioExpoente = i;
        while (i < fim && texto[i] >= u'0' && texto[i] <= u'9')
            ascii += char(texto[i++].unicode());
        if (i == inicioExpoente)
            return false;
    }
    if (i != fim)
        return false;
    valor = strtold_l(ascii.c_str(), nullptr, localeC());
    // NaN differs from itself and infinity minus itself is NaN, so text beyond the range, such as
    // 1e5000, is refused.
    return valor == valor && valor - valor == 0; // finite
}

// Rounds to 15 digits, then picks the layout from expoente (x = 0.digits × 10^expoente). So 1200
// (digits 12, expoente 4) writes "1200", 0.00001 (digits 1, expoente -4) writes "0,00001" and 1e-6
// (expoente -5) writes "1E-6".
void EscreverFormaGeral(long double x, QChar separadorDecimal, TextoSaida &saida)
{
    DecimalCurto d;
    ParaDecimal(x, d);
    ArredondarDecimal(d, 15);
    if (d.n == 0) {
        saida.acrescentar(u'0');
        return;
    }
    if (d.negativo)
        saida.acrescentar(u'-');
    const auto digitos = [&](int de, int ate) {
        for (int i = de; i < ate; ++i)
            saida.acrescentar(QLatin1Char(d.digitos[i]));
    };
    if (d.expoente > 15 || d.expoente < -4) {
        digitos(0, 1);
        if (d.n > 1) {
            saida.acrescentar(separadorDecimal);
            digitos(1, d.n);
        }
        saida.acrescentar(u'E');
        // The E form is d.ddd, one place less than 0.ddd: 1.5e20 has expoente 21 and prints 1,5E20
        // with a comma separator.
        const int e = d.expoente - 1;
        if (e < 0)
            saida.acrescentar(u'-');
        saida.acrescentarNumero(unsigned(e < 0 ? -e : e));
    } else if (d.expoente <= 0) {
        saida.acrescentar(u'0');
        saida.acrescentar(separadorDecimal);
        saida.repetir(u'0', -d.expoente);
        digitos(0, d.n);
    } else if (d.n <= d.expoente) {
        digitos(0, d.n);
        saida.repetir(u'0', d.expoente - d.n);
    } else {
        digitos(0, d.expoente);
        saida.acrescentar(separadorDecimal);
        digitos(d.expoente, d.n);
    }
}
