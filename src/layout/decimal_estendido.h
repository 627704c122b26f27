#pragma once
// Numbers of the number masks: extended binary floating point (long double, with a 64-bit
// mantissa on x86-64) read from text and turned into short decimals for writing.

#include <QChar>
#include <QStringView>

class TextoSaida;

// 0.d1 d2 ... dn × 10^expoente, with at most 18 significant digits and no zero at the end;
// zero has n = 0 and expoente = 0.
struct DecimalCurto {
    char digitos[20];
    int n = 0;
    int expoente = 0;
    bool negativo = false;
};

// The 18 significant digits nearest to x (finite), ties to even.
void ParaDecimal(long double x, DecimalCurto &d);

// Keeps the first `algarismos` digits (none when 0 or less), halves rounded away from zero.
void ArredondarDecimal(DecimalCurto &d, int algarismos);

// A number written with separadorDecimal: spaces, a sign, digits with one separator, an
// exponent ("e" or "E", a sign, digits), spaces. False for anything else.
bool LerNumeroDecimal(QStringView texto, QChar separadorDecimal, long double &valor);

// The shortest text of x with at most 15 significant digits, in scientific notation
// ("1,5E20", "1E-6") from 16 integer digits up and below 0.00001.
void EscreverFormaGeral(long double x, QChar separadorDecimal, TextoSaida &saida);
