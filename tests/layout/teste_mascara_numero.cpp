// Number masks: reading the digits, scaling, rounding and the picture language.
#include "apoio_mascaras.h"
#include "layout/decimal_estendido.h"
#include "layout/texto_mascara.h"

#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Number masks put the picture between brackets, with an optional operator and operand after the
// closing bracket.
class TesteMascaraNumero : public QObject {
    Q_OBJECT
private slots:
    void leitura_e_escala_data()
    {
        colunasCasos();
        // Only the digits and the sign count, so "-1.234,5" is read as -12345.
        caso("separadores descartados, sinal mantido", "[0.00]", "-1.234,5", "-12345,00");
        // The operator must come right after the bracket; a space there leaves the value unscaled.
        caso("espaco como operador nao divide", "[0.00] /100", "250", "250,00");
        caso("operador sem operando", "[0.00]/", "250", "250,00");
        caso("outro operador", "[0.00]+100", "250", "250,00");
        // Spaces around the operand are allowed: 250/100 = 2,50.
        caso("operando com espacos", "[0.00]/ 100 ", "250", "2,50");
        caso("operando com expoente", "[0]*1e3", "2", "2000");
        caso("operando negativo", "[0.00]/-4", "10", "-2,50");
        // The first character is taken as the opening bracket whatever it is, so the second [ is
        // picture text, and 10/4 gives 2,5.
        caso("primeiro caractere qualquer", "[[0.0]/4", "10", "[2,5");
        // A reversed pair of brackets still makes a number mask (see classificacao), and the value
        // comes out as 10.
        caso("colchete fechando primeiro", "]x[", "10", "10");
        caso("zeros a esquerda do valor", "[0]", "000123", "123");
        // Only ASCII digits count, so the digit from another script is dropped and 4 is left.
        caso("algarismos de outras escritas", "[0]", "٣4", "4");
        // With more than 18 integer digits the result takes the general form: 15 significant
        // digits and an exponent.
        caso("mais de 18 digitos inteiros", "[0]", "1234567890123456789012345", "1,23456789012346E24");
        // Letters between the digits are skipped however many there are, leaving 12.
        caso("valor de mais de 255 caracteres", "[0]", "1" + QString(300, u'a') + "2", "12");
    }
    void leitura_e_escala() { conferirResultado(); }

    // A minus sign before or after the digits, or parentheses around them, make the number
    // negative before the section is chosen.
    void negativos_data()
    {
        colunasCasos();
        // The digits 4510 are scaled to 45,10 and the sign is kept.
        caso("menos na frente com escala", "[#,##0.00]/100", "-45,10", "-45,10");
        caso("menos no fim", "[#,##0.00]/100", "4510-", "-45,10");
        caso("entre parenteses", "[#,##0.00]/100", "(1.234,56)", "-1.234,56");
        caso("brancos em volta do sinal", "[0.00]/100", "  -4510 ", "-45,10");
        caso("sem escala", "[0]", "-7", "-7");
        // A negative value takes the second section, which adds no sign of its own.
        caso("duas secoes", "[0.00;(0.00)]/100", "-45,10", "(45,10)");
        caso("duas secoes positivo", "[0.00;(0.00)]/100", "45,10", "45,10");
        caso("tres secoes negativo", "[0.00;(0.00);'zero']", "3-", "(3,00)");
        // -0,00 is zero, so the third section is chosen, not the negative one.
        caso("tres secoes zero negativo", "[0.00;(0.00);'zero']/100", "-0,00", "zero");
        caso("zero negativo nao tem sinal", "[0.00]", "-0", "0,00");
        // -1/1000 rounds to 0,00, which is written without a sign.
        caso("arredondado a zero sem sinal", "[0.00]/1000", "-1", "0,00");
        // A negative operand cancels the value's sign: -10/-4 = 2,50.
        caso("operando negativo desfaz o sinal", "[0.00]/-4", "-10", "2,50");
        // A minus between digits is just dropped, leaving 1234.
        caso("menos no meio e so um caractere", "[0]", "12-34", "1234");
        caso("parentese sem par", "[0]", "(12", "12");
        caso("cientifica", "[0.00E+00]", "-12345", "-1,23E+04");
    }
    void negativos() { conferirResultado(); }

    // 18 significant digits first, then halves away from zero at the picture's decimals.
    void arredondamento_data()
    {
        colunasCasos();
        // 2,675 is kept at 18 significant digits before the half is rounded away from zero, so the
        // result is 2,68.
        caso("2,675 precisao estendida", "[0.00]/1000", "2675", "2,68");
        caso("1,005", "[0.00]/1000", "1005", "1,01");
        caso("1,015", "[0.00]/1000", "1015", "1,02");
        caso("0,125", "[0.00]/1000", "125", "0,13");
        // 1/2 = 0,5 rounds up to 1.
        caso("0,5 para 1", "[0]/2", "1", "1");
        caso("2,5 para 3", "[0]/2", "5", "3");
        caso("0,49 para 0", "[0]/100", "49", "0");
        // 1/-4 = -0,25 rounds away from zero to -0,3.
        caso("negativo afasta do zero", "[0.0]/-4", "1", "-0,3");
        // 9,995 rounds with a carry that adds an integer digit: 10,00.
        caso("sobe e vira dezena", "[0.00]/1000", "9995", "10,00");
        // -0,001 rounds to zero and loses its sign.
        caso("abaixo da ultima casa e zero sem sinal", "[0.00]/-1000", "1", "0,00");
        caso("18 digitos exatos", "[0]", "123456789012345678", "123456789012345678");
        // 1234567890123456789/100 kept at 18 digits is 12345678901234567,9, written with two
        // decimals.
        caso("19 digitos em 18", "[0.00]/100", "1234567890123456789", "12345678901234567,90");
        // 1/3 keeps 18 significant digits, so the last two of the twenty decimals are zeros.
        caso("um terco com 18 digitos", "[0.00000000000000000000]/3", "1", "0,33333333333333333300");
        // 12355 is 1,2355E+04, and the half rounds up to 1,24.
        caso("cientifica pelos digitos", "[0.00E+00]", "12355", "1,24E+04");
    }
    void arredondamento() { conferirResultado(); }

    void picture_data()
    {
        colunasCasos();
        caso("milhar", "[#,##0]", "1234567", "1.234.567");
        // Zeros force digits, and a comma in the integer part turns on thousands grouping: 5 gives
        // 0.005.
        caso("milhar com zeros a esquerda", "[0,000]", "5", "0.005");
        // A comma placed after the decimals still groups the integer part.
        caso("virgula em qualquer lugar", "[0.00,]", "1234567", "1.234.567,00");
        // Digits beyond the picture's positions are added on the left.
        caso("digitos alem da picture", "[00]", "12345", "12345");
        // The excess digits go after the opening quoted text: "N 1234-5".
        caso("excesso depois do texto inicial", "['N' 00-0]", "12345", "N 1234-5");
        caso("outros caracteres no lugar", "[00-00]", "1234", "12-34");
        // # writes nothing for a zero digit, so zero gives empty text.
        caso("cerquilha sem digitos", "[#]", "0", "");
        caso("cerquilha nas decimais", "[0.##]/10", "15", "1,5");
        caso("so decimais", "[.00]/1000", "50", ",05");
        caso("cerquilha antes do zero", "[#.00]/100", "5", ",05");
        caso("zero com decimais", "[#,##0.00]", "0", "0,00");
        caso("segundo ponto ignorado", "[0.0.0]/100", "12345", "123,45");
        caso("texto entre aspas", "[\"R$ \"#,##0.00' un.']/100", "123456", "R$ 1.234,56 un.");
        caso("aspas protegem o ponto e virgula", "[0';'0]", "12", "1;2");
        caso("picture sem posicoes", "[abc]", "12", "abc");
        caso("cientifica E+", "[0.00E+00]", "12345", "1,23E+04");
        // E- writes only the minus sign, so a positive exponent has none.
        caso("cientifica E- positivo", "[0.00E-00]", "12345", "1,23E04");
        // 15/1000000 = 0,000015 gives 1,5e-5, in the mask's lowercase e.
        caso("cientifica e- negativo", "[0.0e-0]/1000000", "15", "1,5e-5");
        caso("cientifica de zero", "[0.00E+00]", "0", "0,00E+00");
        // An E with no sign after it is plain text, so the two zeros take 0 and 5 around it.
        caso("E sem sinal e letra", "[0E0]", "5", "0E5");
        caso("forma geral de zero", "[]", "0", "0");
        // The general form keeps 15 significant digits: 3,33333333333333.
        caso("forma geral de dizima", "[]/3", "10", "3,33333333333333");
        caso("forma geral com 15 digitos inteiros", "[]", "999999999999999", "999999999999999");
        // From 16 integer digits on, the general form switches to an exponent.
        caso("forma geral com 16 digitos inteiros", "[]", "1000000000000000", "1E15");
        caso("forma geral em 0,00001", "[]/100000", "1", "0,00001");
        // Below 0,00001 the general form also uses an exponent.
        caso("forma geral abaixo de 0,00001", "[]/10000000", "15", "1,5E-6");
        caso("forma geral negativa", "[]/-8", "1", "-0,125");
        // 224 characters is the longest picture accepted (225 fails in falhas): 223 zeros, then
        // the 1.
        caso("picture de 224", "[" + QString(224, u'0') + "]", "1", QString(223, u'0') + "1");
    }
    void picture() { conferirResultado(); }

    // Positive; negative (no sign added); zero. Empty or missing sections use the first.
    void secoes_data()
    {
        colunasCasos();
        const QString tres = "[0.00;(0.00);'zero']";
        caso("positivo", tres + "/2", "5", "2,50");
        // 5/-2 = -2,50 goes to the second section, whose parentheses stand in for the sign.
        caso("negativo sem sinal", tres + "/-2", "5", "(2,50)");
        caso("zero", tres, "0", "zero");
        // 0 × -1 is still zero, so the third section is chosen.
        caso("zero de operando negativo", tres + "*-1", "0", "zero");
        // -0,001 rounds to 0,00 but keeps the negative section, unlike the single-section row in
        // negativos.
        caso("negativo arredondado a zero", tres + "/-1000", "1", "(0,00)");
        // An empty negative section falls back to the first section, and the sign is then written.
        caso("negativo vazio usa o primeiro com sinal", "[0.00;;'zero']/-2", "5", "-2,50");
        caso("zero ausente usa o primeiro", "[0.00;(0.00)]", "0", "0,00");
        caso("quarta secao ignorada", "[0;(0);z;w]", "0", "z");
        // With every section empty, the general form writes 10/4 as 2,5.
        caso("todas vazias", "[;;]/4", "10", "2,5");
    }
    void secoes() { conferirResultado(); }

    void overflow_na_escala()
    {
        // 1000 × 1e4930 = 1e4933 is past the largest long double, 1.18973...e4932, so applying the
        // mask throws.
        const MascaraCompilada mascara("[0]*1e4930", configuracoesPtBR());
        QVERIFY_THROWS_EXCEPTION(ErroFormatacao, mascara.aplicar(u"1000"));
        QVERIFY_THROWS_EXCEPTION(ErroFormatacao,
                                 MascaraCompilada("[0]", configuracoesPtBR()).aplicar(QString(5000, u'9')));
    }

    // The fast conversion to 18 digits agrees with the C library's correctly rounded one.
    void decimal_de_18_digitos()
    {
        // The fixed seed makes every run draw the same values.
        QRandomGenerator gerador(4242);
        // snprintf with %.17Le gives 18 significant digits rounded by the C library, and trailing
        // zeros are stripped to match DecimalCurto. Its exponent is one more, because the digits
        // stand for 0.d1d2...: 1.0 gives "1" with exponent 1.
        const auto conferir = [](long double x) {
            DecimalCurto d;
            ParaDecimal(x, d);
            char texto[64];
            std::snprintf(texto, sizeof texto, "%.17Le", x < 0 ? -x : x);
            QByteArray digitos;
            for (const char *p = texto; *p && *p != 'e'; ++p)
                if (*p >= '0' && *p <= '9')
                    digitos += *p;
            while (digitos.endsWith('0'))
                digitos.chop(1);
            // Zero prints only zero digits, so its digit string is empty and its exponent 0.
            const int expoente = digitos.isEmpty() ? 0 : std::atoi(std::strchr(texto, 'e') + 1) + 1;
            const QByteArray obtido(d.digitos, d.n);
            if (obtido != digitos || d.expoente != expoente || d.negativo != (x < 0))
                QFAIL(qPrintable(QStringLiteral("%1: %2e%3").arg(texto, obtido).arg(d.expoente)));
        };
        for (int i = 0; i < 200000; ++i) {
            // A random 64-bit integer scaled by a power of ten between 10^-30 and 10^29 exercises
            // large and small exponents.
            const long double inteiro = (long double)gerador.generate64();
            const int escala = int(gerador.bounded(60)) - 30;
            long double x = inteiro / std::pow(10.0L, escala);
            // Every third value is a ratio of small integers, whose decimal expansion repeats.
            if (i % 3 == 0)
                x = (long double)gerador.bounded(1000000) / (long double)(gerador.bounded(999) + 1);
            // Odd draws keep the sign and even ones negate it, so both signs are checked.
            conferir(i % 2 ? x : -x);
        }
        // Edge values: around 1e18, halves at the 18th digit, a tiny subnormal and the largest
        // long double.
        for (long double x : {1.0L, 0.1L, 1e18L, 1e18L - 1, 999999999999999999.5L, 9.999999999999999995e17L, 1e-10L,
                              1e-300L, 1e300L, 5e-4950L, 1.18973149535723176502e+4932L})
            conferir(x);
    }

    void arredondar_decimal()
    {
        DecimalCurto d;
        ParaDecimal(0.95L, d);
        ArredondarDecimal(d, 0); // 0.95 with no digit kept rounds up to 1
        QCOMPARE(QByteArray(d.digitos, d.n), QByteArray("1"));
        QCOMPARE(d.expoente, 1);
        ParaDecimal(0.04L, d);
        // Rounding 0,04 above its first digit leaves nothing, and zero is n 0 with exponent 0.
        ArredondarDecimal(d, -1);
        QCOMPARE(d.n, 0);
        QCOMPARE(d.expoente, 0);
    }
};

QTEST_APPLESS_MAIN(TesteMascaraNumero)
#include "teste_mascara_numero.moc"
