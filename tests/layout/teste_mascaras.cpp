// The masks as a whole: which kind a mask is, the documented examples and failures, the
// settings taken from a locale, the digit filter and the process-wide entry point.
#include "apoio_mascaras.h"

// Lets TipoMascara be a QTest column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(TipoMascara)

class TesteMascaras : public QObject {
    Q_OBJECT
private slots:
    void exemplos_data()
    {
        colunasCasos();
        // A mask of just ">" upper-cases the whole value, accented letters included.
        caso("maiusculas", ">", "São Paulo", "SÃO PAULO");
        caso("minusculas", "<", "ÁGUA Mineral", "água mineral");
        caso("data ISO para brasileira", "dd/mm/yyyy", "2021-03-15", "15/03/2021");
        caso("data brasileira para ISO", "yyyy-mm-dd", "15/03/2021", "2021-03-15");
        caso("hora e minuto", "hh:mm", "14:30:15", "14:30");
        caso("mes por extenso", "dd 'de' mmmm 'de' yyyy", "15/03/2021", "15 de março de 2021");
        // Only the digits 123456 are read, and /100 puts the decimals back.
        caso("moeda em centavos", "[#,##0.00]/100", "R$ 1.234,56", "1.234,56");
        // Without an operand the comma is just dropped: 12,5 gives 125,00.
        caso("virgula descartada", "[0.00]", "12,5", "125,00");
        caso("multiplicacao", "[0]*1000", "3", "3000");
        caso("divisao com decimais", "[0.000]/3", "10", "3,333");
        // 10/4 = 2,5 rounds up to 3.
        caso("meio arredonda para cima", "[0]/4", "10", "3");
        caso("zeros a esquerda", "[00000]", "42", "00042");
        // The operand is read with the pt_BR decimal comma: 10/0,5 = 20.
        caso("operando decimal", "[0.00]/0,5", "10", "20,00");
        caso("picture vazia", "[]/4", "10", "2,5");
        caso("cpf", "000.000.000-00", "12345678901", "123.456.789-01");
        caso("telefone", "(00) 0000-0000", "1133334444", "(11) 3333-4444");
        caso("cep", "99999-999", "12345678", "12345-678");
        caso("valor curto completa com espacos", "00000-000", "1234", "1234 -   ");
        caso("valor longo mantem o excesso", "000-000", "12345678", "123-45678");
        caso("da direita para a esquerda", "!000-000", "12345", " 12-345");
        // A and C are positions and B is fixed text, so "xy" gives "xBy".
        caso("letras como posicoes", "ABC", "xy", "xBy");
        // ">" followed by other characters is an edit mask, where > writes nothing and changes no
        // case.
        caso("maior seguido de letras e edicao", ">LL", "ab", "ab");
        // All-uppercase letters make an edit mask, and D, M and Y are not positions, so the text
        // is copied and the value appended.
        caso("data em maiusculas e edicao", "DD/MM/YYYY", "15/03/2021", "DD/MM/YYYY15/03/2021");
        caso("mascara vazia", "", "qualquer", "");
        caso("mascara de espacos", "   ", "qualquer", "");
    }
    void exemplos() { conferirResultado(); }

    // The grid's UTF-8 entry point writes the same texts, in place of what saida held.
    void exemplos_em_utf8_data() { exemplos_data(); }
    // saida starts with text to show that aplicarUtf8 replaces it rather than appending.
    void exemplos_em_utf8()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        const QByteArray utf8 = valor.toUtf8();
        std::string saida = "texto anterior";
        MascaraCompilada(mascara, configuracoesPtBR())
            .aplicarUtf8(std::string_view(utf8.constData(), utf8.size()), saida);
        QCOMPARE(QString::fromStdString(saida), esperado);
    }

    void falhas_data()
    {
        colunasCasos();
        caso("data ilegivel", "dd/mm/yyyy", "abc",
             "Could not convert variant of type (UnicodeString) into type (Date)");
        caso("data vazia", "dd/mm/yyyy", "", "Could not convert variant of type (UnicodeString) into type (Date)");
        caso("dia que nao existe", "dd/mm/yyyy", "31/02/2021",
             "Could not convert variant of type (UnicodeString) into type (Date)");
        // No digits at all: the message quotes the empty number read.
        caso("numero sem algarismos", "[0.00]", "R$ -,", "'' is not a valid floating point value");
        // Under pt_BR a point is not a decimal separator, so "0.5" is not a valid operand.
        caso("operando com ponto", "[0.00]/0.5", "10", "'0.5' is not a valid floating point value");
        caso("operando com texto", "[0]*dez", "10", "'dez' is not a valid floating point value");
        caso("picture de 225", "[" + QString(225, u'0') + "]", "1", "Format string too long");
        caso("divisao por zero", "[0]/0", "10", "Division by zero");
        // An operand of 0,000 is zero too.
        caso("divisao por zero decimal", "[0]/0,000", "10", "Division by zero");
        // Without digits the value fails first, whatever the operand.
        caso("sem algarismos antes do operando", "[0]/0.5", "abc", "'' is not a valid floating point value");
    }
    void falhas() { conferirFalha(); }

    void classificacao_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<TipoMascara>("tipo");
        QTest::newRow("maior") << ">" << TipoMascara::Maiusculas;
        QTest::newRow("menor") << "<" << TipoMascara::Minusculas;
        // Only a mask that is exactly ">" or "<" changes case; any other character makes it an
        // edit mask.
        QTest::newRow("menor e maior") << "<>" << TipoMascara::Edicao;
        QTest::newRow("espaco antes do maior") << " >" << TipoMascara::Edicao;
        QTest::newRow("maior e espaco") << "> " << TipoMascara::Edicao;
        QTest::newRow("yy") << "yy" << TipoMascara::Data;
        // Uppercase letters alone do not make a date mask, while one lowercase specifier does.
        QTest::newRow("so maiusculas") << "DD/MM/YYYY" << TipoMascara::Edicao;
        QTest::newRow("uma minuscula basta") << "DD/mm/YYYY" << TipoMascara::Data;
        QTest::newRow("hh:mm") << "hh:mm" << TipoMascara::Data;
        // hh:nn alone stays an edit mask while hh:mm is a date; with dd added, nn is read as
        // minutes (mes_ou_minuto).
        QTest::newRow("hh:nn") << "hh:nn" << TipoMascara::Edicao;
        QTest::newRow("colchetes com dd") << "[dd]" << TipoMascara::Data;
        QTest::newRow("colchetes") << "[0]" << TipoMascara::Numero;
        QTest::newRow("colchetes invertidos") << "]x[" << TipoMascara::Numero;
        // Without the closing bracket the mask is not a number mask.
        QTest::newRow("so abre colchete") << "[0" << TipoMascara::Edicao;
        // A mask of only controls and spaces is empty.
        QTest::newRow("controles e espacos") << QString("\t \n") << TipoMascara::Vazia;
        // One y is an edit mask, while yy is a date.
        QTest::newRow("um y") << "y" << TipoMascara::Edicao;
    }
    void classificacao()
    {
        QFETCH(QString, mascara);
        QFETCH(TipoMascara, tipo);
        const MascaraCompilada compilada(mascara, configuracoesPtBR());
        QCOMPARE(compilada.tipo(), tipo);
        // vazia() is true exactly for the empty kind.
        QCOMPARE(compilada.vazia(), tipo == TipoMascara::Vazia);
    }

    // Each letter takes its one-to-one case form, on text and on the grid's UTF-8 cells
    // alike; the number of characters never changes.
    void caixa_data()
    {
        colunasCasos();
        caso("acentos para cima", ">", "Lúcia Araújo, ação", "LÚCIA ARAÚJO, AÇÃO");
        caso("texto longo, vizinhos das letras ficam", ">", "abcdefghijklmnopqrstuvwxyz @[`{~ ABCXYZ lúcia araújo",
             "ABCDEFGHIJKLMNOPQRSTUVWXYZ @[`{~ ABCXYZ LÚCIA ARAÚJO");
        caso("texto longo para baixo", "<", "ABCDEFGHIJKLMNOPQRSTUVWXYZ @[`{~ abcxyz ÁÉÍ",
             "abcdefghijklmnopqrstuvwxyz @[`{~ abcxyz áéí");
        caso("acentos para baixo", "<", "AÇÃO Ñ 1-Z É", "ação ñ 1-z é");
        caso("eszett fica", ">", "Straße", "STRAßE");
        caso("eszett maiusculo desce", "<", "STRAẞE", "straße");
        caso("sem forma de um caractere fica", ">", "ŉ ﬁ", "ŉ ﬁ");
        caso("i sem ponto sobe para I", ">", "ı", "I");
        caso("formas de dois bytes", ">", "ÿ µ ǅ ſ", "Ÿ Μ Ǆ S");
        caso("grego sem sigma final", "<", "ΣΟΦΊΑΣ", "σοφίασ");
        caso("digrafo", ">", "ǆ", "Ǆ");
        caso("fora do plano basico", ">", "𐐨x", "𐐀X");
        caso("nao letras ficam", ">", "1-z € ½ 😀", "1-Z € ½ 😀");
    }
    void caixa()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        const MascaraCompilada compilada(mascara, configuracoesPtBR());
        QCOMPARE(compilada.aplicar(valor), esperado);
        // The case mapping is one to one, so the length in UTF-16 units never changes.
        QCOMPARE(compilada.aplicar(valor).size(), valor.size());
        std::string utf8;
        compilada.aplicarUtf8(valor.toStdString(), utf8);
        QCOMPARE(QString::fromStdString(utf8), esperado);
    }

    void caixa_em_utf8_mal_formado_guarda_os_bytes()
    {
        std::string saida;
        // Bytes that are not valid UTF-8, a lone \xFF, a \xC3 followed by '(' and a cut sequence
        // at the end, are copied as they are, while the ASCII letters still change.
        MascaraCompilada(">", configuracoesPtBR()).aplicarUtf8("a\xFF\xC3(b\xE2\x82", saida);
        QCOMPARE(saida, std::string("A\xFF\xC3(B\xE2\x82"));
    }

    void so_a_mascara_inteira_muda_a_caixa()
    {
        // Edit masks never change case, even with the case directives in them.
        QCOMPARE(MascaraCompilada("<>", configuracoesPtBR()).aplicar(u"Ab"), QStringLiteral("Ab"));
        // The space is fixed text, so "> " writes it in front of the unchanged value.
        QCOMPARE(MascaraCompilada("> ", configuracoesPtBR()).aplicar(u"Ab"), QStringLiteral(" Ab"));
    }

    void configuracoes_do_locale()
    {
        const ConfiguracoesFormato &br = configuracoesPtBR();
        QCOMPARE(br.separadorDecimal, QChar(u','));
        QCOMPARE(br.separadorMilhar, QChar(u'.'));
        QCOMPARE(br.separadorData, QChar(u'/'));
        QCOMPARE(br.separadorHora, QChar(u':'));
        QCOMPARE(br.formatoDataCurta, QStringLiteral("dd/mm/yyyy"));
        // The locale's formats come out in the picture language, with nn for minutes.
        QCOMPARE(br.formatoDataLonga, QStringLiteral("dddd, d 'de' mmmm 'de' yyyy"));
        QCOMPARE(br.formatoHoraCurta, QStringLiteral("hh:nn"));
        QCOMPARE(br.formatoHoraLonga, QStringLiteral("hh:nn:ss")); // Qt's time zone left out
        QCOMPARE(br.mesesLongos.value(2), QStringLiteral("março"));
        QCOMPARE(br.diasLongos.value(0), QStringLiteral("domingo"));
        QCOMPARE(br.ordemData, OrdemData::DiaMesAno);

        const ConfiguracoesFormato us = ConfiguracoesDoLocale(QLocale(QStringLiteral("en_US")));
        QCOMPARE(us.separadorDecimal, QChar(u'.'));
        QCOMPARE(us.ordemData, OrdemData::MesDiaAno);
        QCOMPARE(us.formatoDataCurta, QStringLiteral("m/d/yy"));
        QCOMPARE(us.formatoHoraCurta, QStringLiteral("h:nn ampm"));
        // With the en_US settings, ddddd and t write the short date and time in US order with
        // AM/PM.
        QCOMPARE(MascaraCompilada("ddddd t", us).aplicar(u"3/15/2021 2:30 PM"), QStringLiteral("3/15/21 2:30 PM"));

        const ConfiguracoesFormato de = ConfiguracoesDoLocale(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(de.separadorData, QChar(u'.'));
        // de_DE's '.' stands in for the mask's "/", and its value is read with '.' between the
        // fields.
        QCOMPARE(MascaraCompilada("dd/mm/yyyy", de).aplicar(u"15.03.2021"), QStringLiteral("15.03.2021"));
        QCOMPARE(MascaraCompilada("[#,##0.00]/100", de).aplicar(u"123456"), QStringLiteral("1.234,56"));

        // Letters and quotes of a locale's format stay text in the picture language.
        QCOMPARE(FormatoQtParaMascara("HH'h'mm 'o''clock' (t)", u':', u':'), QStringLiteral("hh'h'nn 'o'\"'\"'clock'"));
    }

    void somente_numeros()
    {
        // Only ASCII digits are kept; the sign, separators and letters are dropped.
        QCOMPARE(SomenteNumeros(u"R$ -1.234,56 (x)"), QStringLiteral("123456"));
        QCOMPARE(SomenteNumeros(u"١٢٣ 4"), QStringLiteral("4")); // digits of other scripts are dropped
        QCOMPARE(SomenteNumeros(u""), QString());
        // Every character counts, however long the text.
        QString longo;
        for (int i = 0; i < 300; ++i)
            longo += QStringLiteral("a%1").arg(i % 10);
        // Each "aN" pair gives one digit, so 300 pairs give 300 digits ending in 789.
        QCOMPARE(SomenteNumeros(longo).size(), 300);
        QCOMPARE(SomenteNumeros(longo).right(3), QStringLiteral("789"));
    }

    void forma_compilada_e_copias()
    {
        const MascaraCompilada original("[0.00]/100", configuracoesPtBR());
        // The copy works on its own: reassigning it below leaves the original unchanged.
        MascaraCompilada copia = original;
        QCOMPARE(copia.aplicar(u"12345"), QStringLiteral("123,45"));
        copia = MascaraCompilada("dd/mm", configuracoesPtBR());
        QCOMPARE(original.aplicar(u"1"), QStringLiteral("0,01"));
        QCOMPARE(copia.aplicar(u"2021-03-15"), QStringLiteral("15/03"));
        // A default MascaraCompilada is empty, and applying it gives empty text.
        QVERIFY(MascaraCompilada().vazia());
        QCOMPARE(MascaraCompilada().aplicar(u"x"), QString());
    }

    void entrada_simples_usa_configuracoes_do_processo()
    {
        // The tests run under LC_ALL=C.UTF-8, whose settings use "." for decimals.
        QCOMPARE(ConfiguracoesFormatoProcesso().separadorDecimal, QLocale().decimalPoint().at(0));
        // Each call returns the same object, so the settings are built once per process.
        QCOMPARE(&ConfiguracoesFormatoProcesso(), &ConfiguracoesFormatoProcesso());
        const QString esperado = QStringLiteral("12") + ConfiguracoesFormatoProcesso().separadorDecimal + "50";
        // 1250/100 is written with the process's decimal separator.
        QCOMPARE(AplicarFormatacao("[0.00]/100", "1250"), esperado);
        // "x" has no digits, so the number cannot be read and the call throws.
        QVERIFY_THROWS_EXCEPTION(ErroFormatacao, AplicarFormatacao("[0]", "x"));
    }
};

QTEST_APPLESS_MAIN(TesteMascaras)
#include "teste_mascaras.moc"
