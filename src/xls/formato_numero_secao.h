#pragma once
// Inside of FormatoNumero: one analysed section of a format code. Only the format files
// include this.

#include "xls/formato_numero.h"

namespace xls {

enum class TipoToken {
    Literal,  // texto is printed as is
    Digito,   // digito is '0', '#' or '?'
    Decimal,  // the decimal separator of the number
    Expoente, // "E+" / "E-": sinalSempre when '+'
    Barra,    // fraction bar; largura > 0: a fixed denominator in texto
    Texto,    // '@'
    Geral,    // "General" inside a section
    Ano,
    Mes,
    MesNome,
    Dia,
    DiaNome,
    Hora,
    Minuto,
    Segundo,
    AmPm,
    FracaoSegundo, // largura digits of fractional seconds
    Decorrido,     // [h] [mm] [ss]: unidade 'h', 'm' or 's', largura digits at least
};

// Where a digit placeholder sits in a number section.
enum class Zona {
    Inteiro,
    Decimais,
    Expoente,
    Numerador,
    Denominador,
    Separador
};

struct Token {
    TipoToken tipo = TipoToken::Literal;
    QString texto;            // Literal: the text; AmPm: "AM/PM" or "A/P" as written; Barra: fixed denominator
    QChar digito;             // Digito
    int largura = 0;          // Ano: 2 or 4; Mes/Dia/Hora/Minuto/Segundo: 1 or 2; MesNome: 3, 4 or 5; DiaNome: 3 or 4
    char unidade = 0;         // Decorrido
    bool sinalSempre = false; // Expoente
    Zona zona = Zona::Inteiro;
};

enum class Comparacao {
    Nenhuma,
    Menor,
    MenorIgual,
    Maior,
    MaiorIgual,
    Igual,
    Diferente
};

struct SecaoFormato {
    std::vector<Token> tokens;
    Comparacao comparacao = Comparacao::Nenhuma;
    double limite = 0;

    bool data = false;       // holds date or time tokens
    bool temTexto = false;   // holds '@'
    bool temGeral = false;   // holds "General"
    bool temDigitos = false; // holds digit placeholders
    bool cientifico = false;
    bool fracao = false;
    bool agrupar = false;                         // thousands separators between the integer digits
    bool ampm = false;                            // 12-hour clock
    bool decorrido = false;                       // [h] [m] [s]
    int porcentos = 0;                            // '%' signs: the value is shown in hundredths
    int milhares = 0;                             // each ',' after the last integer digit divides by 1000
    int casasDecimais = 0;                        // digit placeholders after the decimal separator
    int casasSegundo = 0;                         // digits of fractional seconds
    bool invalida = false;                        // letters that mean nothing: the whole format shows as General
    std::shared_ptr<const ContextoFormato> nomes; // month and day names of a [$-LCID] language

    bool aceita(double valor) const;
};

// Renders v >= 0 (already scaled) with the digit placeholders of s; negativo adds the sign.
QString aplicarNumero(const SecaoFormato &s, double v, bool negativo, const ContextoFormato &c);
// Renders the serial date v with the date and time tokens of s.
QString aplicarData(const SecaoFormato &s, double v, const ContextoFormato &c);

} // namespace xls
