// A machine without a locale of its own (C or POSIX, as servers and containers have) gets
// the program's: Portuguese (Brazil). A real locale and --locale still choose.
#include "../lote/execucao_lote.h"

#include <QTemporaryDir>
#include <QTest>

class TesteLocalePadrao : public QObject {
    Q_OBJECT
    // Dates, month names, decimal and thousands separators, and a whole conversion.
    static QByteArray rodada(const QString &lcAll)
    {
        const QStringList ambiente{"LC_ALL=" + lcAll, "LANG=" + lcAll, "LANGUAGE="};
        QByteArray tudo;
        for (const QStringList &args :
             {QStringList{"formatar", "dd 'de' mmmm 'de' yyyy, dddd", "19/02/1966"},
              QStringList{"formatar", "[#,##0.00]/100", "123456"}}) {
            const Execucao e = executar(args, ambiente);
            if (e.status != 0)
                qWarning() << lcAll << args << e.erro;
            tudo += e.saida;
        }
        return tudo;
    }

private slots:
    void sem_locale_e_como_pt_br_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("C.UTF-8") << "C.UTF-8";
        QTest::newRow("POSIX") << "POSIX";
    }
    void sem_locale_e_como_pt_br()
    {
        QFETCH(QString, locale);
        const QByteArray brasil = rodada("pt_BR.UTF-8");
        QCOMPARE(brasil, QByteArray("19 de fevereiro de 1966, sábado\n1.234,56\n"));
        QCOMPARE(rodada(locale), brasil);
    }

    void locale_de_verdade_e_opcao_ainda_escolhem()
    {
        const QStringList numero{"formatar", "[#,##0.00]/100", "123456"};
        QCOMPARE(executar(numero, {"LC_ALL=en_US.UTF-8", "LANG=en_US.UTF-8"}).saida, QByteArray("1,234.56\n"));
        QCOMPARE(executar(QStringList{"--locale", "en_US"} + numero, {"LC_ALL=C", "LANG=C"}).saida,
                 QByteArray("1,234.56\n"));
        QCOMPARE(executar(QStringList{"--locale", "de_DE"} + numero, {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"}).saida,
                 QByteArray("1.234,56\n"));
    }
};

QTEST_APPLESS_MAIN(TesteLocalePadrao)
#include "teste_locale_padrao.moc"
