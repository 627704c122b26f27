// Number formats applied to values, Brazilian Portuguese. The expected texts are what
// LibreOffice Calc (pt_BR) shows for the same value and format code, except where a
// comment says otherwise.

#include "xls/formato_numero.h"

#include <QtTest>

using namespace xls;

namespace {

const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);

struct Caso {
    double valor;
    const char *formato;
    const char *esperado;
};

// General: 15 significant digits; integers below 2^53 whole; scientific notation above 1e15
// (three exponent digits) and for small values that would need over 16 decimals or sit
// below 1e-9 (two exponent digits).
const Caso kGeral[] = {
    {0, "General", "0"},
    {1234.5678, "General", "1234,5678"},
    {-1234.5, "General", "-1234,5"},
    {1.0 / 3, "General", "0,333333333333333"},
    {2.0 / 3, "General", "0,666666666666667"},
    {0.1 + 0.2, "General", "0,3"},
    {999999999999999.9, "General", "1000000000000000"},
    {1234567890123456.0, "General", "1234567890123456"},
    {1234567890123456.8, "General", "1,23456789012346E+015"},
    {9999999999999990.0, "General", "9,99999999999999E+015"},
    {1e20, "General", "1E+020"},
    {-1.5e21, "General", "-1,5E+021"},
    {12345678901.234568, "General", "12345678901,2346"},
    {1e-9, "General", "0,000000001"},
    {1.5e-9, "General", "0,0000000015"},
    {1e-10, "General", "1E-10"},
    {1.23456789e-9, "General", "1,23456789E-09"},
    {0.0000123456789012, "General", "0,0000123456789012"},
    {0.00001234567890123, "General", "1,234567890123E-05"},
    {0.00012345678901234567, "General", "0,000123456789012346"},
    {9.99999999999999e-6, "General", "0,00000999999999999999"},
    {9.99999999999999e-10, "General", "0,000000001"},
};

const Caso kNumeros[] = {
    {1234.5678, "0", "1235"},
    {-0.0004, "0", "0"},     // rounds to zero: no sign
    {0.125, "0.00", "0,13"}, // half away from zero
    {2.675, "0.00", "2,68"}, // decimal rounding, not binary
    {-1234.5678, "#,##0.00", "-1.234,57"},
    {123456789.123, "#,##0", "123.456.789"},
    {0, "#,###", ""},
    {0.125, "#.##", ",13"},
    {7, "#.##", "7"}, // no separator without decimals
    {7, "0.0?", "7,0 "},
    {1, "0,0", "01"},
    {0.5, "0000.00", "0000,50"},
    {1234.5678, "0.00,", "1,23"}, // a trailing comma divides by 1000
    {123456789.123, "#,##0,,\"M\"", "123M"},
    {1234.5678, "0.0,\"mil\"", "1,2mil"},
    {1235, "#-#", "123-5"},
    {0, "#-#", "-"},
    // percent and scientific
    {0.125, "0.00%", "12,50%"},
    {0, "#%", "%"},
    {0.5, "0.0%%", "50,0%%"}, // a second '%' does not scale again
    {0.5, "0.00\\%", "0,50%"},
    {1234.5678, "0.00E+00", "1,23E+03"},
    {0, "0.00E+00", "0,00E+00"},
    {-0.0004, "0.00E+0", "-4,00E-4"},
    {0.5, "0.0E-00", "5,0E-01"},
    {1234.5678, "0.0E-00", "1,2E03"},
    {0.125, "##0.0E+0", "125,0E-3"},
    {123456789.123, "##0.0E+0", "123,5E+6"},
    // fractions
    {1234.5678, "# ?\?/?\?", "1234 46/81"},
    {0.125, "# ?\?/?\?", "  1/8 "},
    {0, "# ?/?", "0    "},
    {0.5, "# ?/?", " 1/2"},
    {0.5, "0 ?/?", "0 1/2"},
    {1, "0 0/0", "1 0/1"},
    {1234.5678, "?/?", "8642/7"},
    {0, "?/?", "0/1"},
    {1234.5678, "?/8", "9877/8"},
    {0.125, "# #/#", "1/8"},
    {7, "# #/#", "7"},
    {3.14159265358979, "# ??\?/???", "3  16/113"},
    {0.999, "# ?/?", "1    "},
    {-0.25, "?/?", "-1/4"},
    {2e15, "# ?/?", "2000000000000000"}, // LibreOffice shows #FMT
    // sections, conditions, colours, literals
    {-1, "0_);(0)", "(1)"},
    {1, "0_);(0)", "1 "},
    {-1234.5678, "#,##0.00_);(#,##0.00)", "(1.234,57)"},
    {-0.0004, "[Blue]0;[Red]-0", "-0"}, // the section's own sign stays
    {0, "0.00;[Red]-0.00;\"zero\"", "zero"},
    {-1234.5678, "0.00;[Red]-0.00;\"zero\"", "-1234,57"},
    {0, "0;-0;;@", ""},
    {1234.5678, ";;;", ""},
    {1234.5678, "[>=1000]#,##0,\"k\";0.0", "1k"},
    {-1234.5678, "[>=1000]#,##0,\"k\";0.0", "1234,6"}, // a later section shows no sign
    {0, "[<0]\"neg\";[>0]\"pos\";\"zero\"", "zero"},
    {-1, "[<0]\"neg\";[>0]\"pos\";\"zero\"", "neg"},
    {1, "[=1]\"um\";0", "um"},
    {-1235, "[Red][<=100]0;[Blue][>100]0", "-1235"}, // the first section keeps the sign
    {45292.75, "BRL 0.00", "45292,75"},              // letters that are no code: General
    {-1234.5, "#,##0.00 [$€-1]", "-1.234,50 €"},
    {150, "[$USD] #,##0.00", "USD 150,00"},
    {-1, "\"texto\"", "texto"},
    {1234.5678, "0*x", "1235"}, // fill characters have no width to fill
    {1234.5678, "0.0_ ", "1234,6 "},
    {-1234.5678, "\\$0.00", "-$1234,57"},
    {-1234.5678, "\"R$ \"#,##0.00", "-R$ 1.234,57"},
    {-1234.5678, "[$R$-416] #,##0.00;[RED]-[$R$-416] #,##0.00", "-R$ 1.234,57"},
    {-1, "[$€-407] #,##0.00", "-€ 1,00"},
    {1234.5678, "0 \"un.\"", "1235 un."},
    {1234.5678, "@", "1234,5678"},
    {0.5, "[Red]@", "0,5"},
    {-2, "[Red]General", "-2"},
    {0.25, "\"R$ \"General", "R$ 0,25"},
};

const Caso kDatas[] = {
    {45292.5, "dd/mm/yyyy", "01/01/2024"},
    {45292.5, "d/m/yy", "1/1/24"},
    {45292.5, "dddd, d \"de\" mmmm \"de\" yyyy", "segunda-feira, 1 de janeiro de 2024"},
    {36526, "ddd dd/mm/yy", "sáb 01/01/00"},
    {40000.75, "mmm/yyyy", "jul/2009"},
    {40000.75, "mmmmm", "j"},
    {1234.5678, "dd mmm yyyy", "18 mai 1903"},
    {-1234.5678, "dd mmm yyyy", "12 ago 1896"},
    {1, "[$-416]dddd", "domingo"},
    {45292, "[$-409]mmmm d, yyyy", "January 1, 2024"}, // names of the language in the code
    {45292, "[$-407]dddd", "Montag"},
    // times: minutes after hours and before seconds, 12-hour clock, fractions of a second
    {45292.75, "h:m", "18:0"},
    {1234.5678, "h:mm a/p", "1:37 p"},
    {0.5, "AM/PM h", "PM 12"},
    {0, "hh:mm AM/PM", "12:00 AM"},
    // The serial is rounded to what the format shows before the clock is read: whole
    // seconds (LibreOffice cuts the part of a second instead: 2:57:46, 37, 22/09/2017,
    // 12:00:59,9), or the digits of a second shown.
    {36526.123456, "h:mm:ss", "2:57:47"},
    {44386.58680555555, "dd/mm/yyyy hh:mm", "09/07/2021 14:05"}, // a hair below 14:05
    {44386.586805555526, "hh:mm", "14:05"},
    {45000.999996527775, "hh:mm", "00:00"},
    {0.5006939814814815, "hh:mm:ss.0", "12:01:00,0"},
    {36526.123456, "h:mm:ss.000", "2:57:46,598"},
    {0.0000057870, "mm:ss.0", "00:00,5"},
    {0.99999, "hh:mm:ss", "23:59:59"},
    {43000.999999, "dd/mm/yyyy hh:mm:ss", "23/09/2017 00:00:00"}, // rounds up to the next day
    {43000.999999, "dd/mm/yyyy", "23/09/2017"},
    {43000.99999, "dd/mm/yyyy hh:mm:ss", "22/09/2017 23:59:59"},
    {1234.5678, "s", "38"},
    {1234.5678, "ss.0", "37,9"},
    {45292.999995370374, "d h", "2 0"},
    // elapsed time rounds to the second, then cuts
    {36526.123456, "[h]:mm:ss", "876626:57:47"},
    {0.04, "[m]", "57"},
    {-1, "[h]", "-24"},
    {0.5006898148148148, "[h]:mm", "12:01"},
    {36526.123456, "[ss]", "3155857067"},
    {0.999999, "[h]:mm", "24:00"},
    {1.4999999999999998, "[h]:mm", "36:00"},
    // the 1900 system counts a 29/02/1900 (as the spreadsheet that made the file; LibreOffice
    // shows serials up to 60 one day early)
    {1, "dd/mm/yyyy", "01/01/1900"},
    {59, "dd/mm/yyyy", "28/02/1900"},
    {60, "dd/mm/yyyy", "29/02/1900"},
    {61, "dd/mm/yyyy", "01/03/1900"},
    {1, "dddd", "domingo"},
    {60, "dddd", "quarta-feira"},
    {61, "dddd", "quinta-feira"},
    {0, "dd/mm/yyyy", "30/12/1899"},
    // the calendar ends at the year 32767; a clock alone still shows
    {2958466, "dd/mm/yyyy", "01/01/10000"},
    {11276000, "dd/mm/yyyy", "#FMT"},
    {1e12, "h:mm", "0:00"},
};

void tabela(const Caso *inicio, const Caso *fim)
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("esperado");
    for (const Caso *c = inicio; c != fim; ++c)
        QTest::addRow("%s | %.17g", c->formato, c->valor)
            << c->valor << QString::fromUtf8(c->formato) << QString::fromUtf8(c->esperado);
}

void conferir()
{
    QFETCH(double, valor);
    QFETCH(QString, formato);
    QFETCH(QString, esperado);
    const ContextoFormato contexto(kPtBr);
    QCOMPARE(FormatoNumero(formato).numero(valor, contexto), esperado);
}

} // namespace

class TesteFormatoNumero : public QObject {
    Q_OBJECT

private slots:
    void geral_data() { tabela(std::begin(kGeral), std::end(kGeral)); }
    void geral() { conferir(); }
    void numeros_data() { tabela(std::begin(kNumeros), std::end(kNumeros)); }
    void numeros() { conferir(); }
    void datas_data() { tabela(std::begin(kDatas), std::end(kDatas)); }
    void datas() { conferir(); }

    void textoNaSecaoDeTexto_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("quarta seção") << "0;-0;0;\"<\"@\">\""
                                      << "<txt>";
        QTest::newRow("só @") << "[Red]@"
                              << "txt";
        QTest::newRow("sem seção de texto") << "\"texto\""
                                            << "txt";
        QTest::newRow("geral") << "General"
                               << "txt";
        QTest::newRow("@ com literais") << "\"nome: \"@"
                                        << "nome: txt";
    }

    void textoNaSecaoDeTexto()
    {
        QFETCH(QString, formato);
        QFETCH(QString, esperado);
        QCOMPARE(FormatoNumero(formato).texto(QStringLiteral("txt")), esperado);
    }

    // Built-in indexes without a FORMAT record, FORMAT records over them, booleans, the
    // 1904 system, other locales.
    void formatadorDaPasta()
    {
        FormatadorNumeros f(kPtBr, false);
        QCOMPARE(f.numero(45292.75, 14), QStringLiteral("01/01/2024"));
        QCOMPARE(f.numero(45292.75, 22), QStringLiteral("01/01/24 18:00"));
        QCOMPARE(f.numero(-1234.5678, 39), QStringLiteral("-1.234,57"));
        QCOMPARE(f.numero(1234.5678, 7), QStringLiteral("1234,5678")); // currency without its record
        QCOMPARE(f.numero(0.5, 200), QStringLiteral("0,5"));           // unknown index: General
        QCOMPARE(f.booleano(true, 0), QStringLiteral("VERDADEIRO"));
        QCOMPARE(f.booleano(false, 0), QStringLiteral("FALSO"));
        f.definir(7, QStringLiteral("\"R$ \"#,##0.00"));
        QCOMPARE(f.numero(1234.5678, 7), QStringLiteral("R$ 1.234,57"));
        f.definir(170, QStringLiteral("\"TRUE\";\"TRUE\";\"FALSE\"")); // LibreOffice's boolean format
        QCOMPARE(f.booleano(false, 170), QStringLiteral("FALSO"));
        QCOMPARE(f.numero(1, 170), QStringLiteral("VERDADEIRO"));
        QCOMPARE(f.booleano(true, 2), QStringLiteral("1,00"));
        QVERIFY(&f.formato(14) == &f.formato(14)); // analysed once
        // The system's long date and time: the locale's.
        f.definir(171, QStringLiteral("[$-F800]dddd, mmmm dd, yyyy"));
        QCOMPARE(f.numero(45292.75, 171), QStringLiteral("segunda-feira, 1 de janeiro de 2024"));
        f.definir(172, QStringLiteral("[$-F400]h:mm:ss AM/PM"));
        QCOMPARE(f.numero(45292.75, 172), QStringLiteral("18:00:00"));

        FormatadorNumeros d1904(kPtBr, true);
        QCOMPARE(d1904.numero(0, 14), QStringLiteral("01/01/1904"));
        QCOMPARE(d1904.numero(60, 14), QStringLiteral("01/03/1904"));
        d1904.definir(164, QStringLiteral("dd/mm/yyyy hh:mm"));
        QCOMPARE(d1904.numero(35063.99930555553, 164), QStringLiteral("31/12/1999 23:59"));

        FormatadorNumeros en(QLocale(QLocale::English, QLocale::UnitedStates), false);
        QCOMPARE(en.numero(-1234.5678, 4), QStringLiteral("-1,234.57"));
        en.definir(164, QStringLiteral("dddd d mmmm"));
        QCOMPARE(en.numero(45292, 164), QStringLiteral("Monday 1 January"));
        QCOMPARE(en.booleano(true, 0), QStringLiteral("TRUE"));
    }

    // Nothing a format code holds makes analysis or application fail or loop.
    void codigosEstranhos_data()
    {
        QTest::addColumn<QString>("formato");
        for (const char *c : {"",
                              "[",
                              "\"aberto",
                              "\\",
                              "_",
                              "*",
                              "0;0;0;0;0;0",
                              "[>=]0",
                              "[h",
                              "E+",
                              "0E+",
                              "?/",
                              "/0",
                              "0/0/0",
                              "#,##,,,",
                              ".....",
                              "[$",
                              "[$-]",
                              "yyyyyyyyyy",
                              "[hhhhh]:mmmmmm",
                              "ss.000000000000",
                              "0.0000000000000000000000000000000000",
                              "AM/P",
                              "a/",
                              "?/99999999999999999999",
                              "# ??\?\?/??\?\?",
                              "0E+0000000000"})
            QTest::newRow(c) << QString::fromUtf8(c);
    }

    void codigosEstranhos()
    {
        QFETCH(QString, formato);
        const ContextoFormato contexto(kPtBr);
        const FormatoNumero f(formato);
        for (double v : {0.0, -1.5, 1e300, -1e-300, 45292.75, 1e15, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()})
            f.numero(v, contexto);
        f.texto(QStringLiteral("x"));
    }
};

QTEST_MAIN(TesteFormatoNumero)
#include "teste_formato_numero.moc"
