// plandora-lote formatar end to end: the settings chosen by --locale, one line per value,
// and a failure that stops the run after the results before it.
#include "execucao_lote.h"

#include <QTest>

class TesteFormatar : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the arguments and the exact standard output, one line per value in the order
    // given; for example, the value "7" under mask "[#,##0.00]/100" in pt_BR must print "0,07".
    void resultados_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("numero em pt_BR") << QStringList{"--locale",       "pt_BR",       "formatar",
                                                        "[#,##0.00]/100", "R$ 1.234,56", "7"}
                                         << QByteArray("1.234,56\n0,07\n");
        QTest::newRow("data em UTF-8") << QStringList{"--locale",   "pt_BR",     "formatar", "dd 'de' mmmm 'de' yyyy",
                                                      "15/03/2021", "2021-12-01"}
                                       << QByteArray("15 de março de 2021\n01 de dezembro de 2021\n");
        // An empty value still prints a line: the mask's literal characters stay, and spaces fill
        // the places where digits would go.
        QTest::newRow("edicao e valor vazio")
            << QStringList{"--locale", "pt_BR", "formatar", "000.000.000-00", "12345678901", ""}
            << QByteArray("123.456.789-01\n   .   .   -  \n");
        QTest::newRow("outro locale") << QStringList{"--locale", "en_US", "formatar", "[#,##0.00]/100", "123456"}
                                      << QByteArray("1,234.56\n");
        // The decimal comma in "2,50" shows that pt_BR rules apply when no --locale is given; 10
        // under "[0.00]/4" gives 2.50.
        QTest::newRow("sem --locale, o C do ambiente vale como pt_BR")
            << QStringList{"formatar", "[0.00]/4", "10"} << QByteArray("2,50\n");
    }
    void resultados()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QByteArray, esperado);
        conferirSucesso(argumentos, esperado);
    }

    // "5" has already printed "3" when "sem digitos" fails, so that line stays on standard output;
    // "8" is never printed, and the status is 1.
    void falha_depois_dos_anteriores()
    {
        const Execucao e = executar({"--locale", "pt_BR", "formatar", "[0]/2", "5", "sem digitos", "8"});
        QCOMPARE(e.status, 1);
        QCOMPARE(e.saida, QByteArray("3\n"));
        QCOMPARE(e.erro, QByteArray("plandora-lote: '' is not a valid floating point value\n"));
        // A date that cannot be read as a date fails on the first value, so standard output stays
        // empty.
        const Execucao data = executar({"--locale", "pt_BR", "formatar", "dd/mm/yyyy", "ontem"});
        QCOMPARE(data.status, 1);
        QCOMPARE(data.saida, QByteArray());
        QCOMPARE(data.erro, QByteArray("plandora-lote: Could not convert variant of type (UnicodeString) into type (Date)\n"));
    }

    void argumentos_errados()
    {
        // Usage errors end with status 2: first with no mask, then with a mask but no values.
        QCOMPARE(executar({"formatar"}).status, 2);
        QCOMPARE(executar({"formatar", "[0]"}).status, 2);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication before running the slots.
QTEST_GUILESS_MAIN(TesteFormatar)
#include "teste_formatar.moc"
