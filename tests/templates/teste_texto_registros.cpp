/*
 * Tests that a record path and the fields to carry, written by EscreverRegistrosNoTexto after the
 * grid text, come back whole from LerRegistrosDoTexto. LerTextoGrade must still read the same
 * mapping table from the combined text. Nothing is written when there is no record path.
 */
#include "templates/texto_grade.h"
#include "templates/texto_registros.h"

#include <QTest>

class TesteTextoRegistros : public QObject {
    Q_OBJECT

    static TabelaMapeamento tabela()
    {
        TabelaMapeamento t;
        t.setColumnCount(5);
        t.setRowCount(2);
        t.setCelula(0, 1, QStringLiteral("prod/xProd"));
        // A cell whose own line feed is followed by what looks like a stored path.
        t.setCelula(1, 1, QStringLiteral("a\n#registro=x"));
        return t;
    }

private slots:
    void guardadoEDevolvido_data()
    {
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QStringList>("levar");
        QTest::newRow("invoice items") << "NFe/infNFe/det"
                                       << QStringList{"NFe/infNFe/ide/nNF", "NFe/infNFe/@Id"};
        QTest::newRow("JSON document") << "/" << QStringList();
        // Commas, CR LF, accents and percent signs in the path and the fields must come back
        // exactly.
        QTest::newRow("names with commas, blanks, line breaks and accents")
            << "dados, 2024/itens" << QStringList{"cabeçalho/nº\r\nx", "a%20b"};
    }

    void guardadoEDevolvido()
    {
        QFETCH(QString, registro);
        QFETCH(QStringList, levar);
        const QString texto = EscreverTextoGrade(tabela()) + EscreverRegistrosNoTexto({registro, levar});
        const RegistrosDoTemplate lidos = LerRegistrosDoTexto(texto);
        QCOMPARE(lidos.registro, registro);
        QCOMPARE(lidos.levar, levar);
        // A reader that knows nothing of the lines gets the same mapping table.
        TabelaMapeamento lida;
        LerTextoGrade(texto, lida);
        QCOMPARE(EscreverTextoGrade(lida), EscreverTextoGrade(tabela()));
    }

    void semRegistroNadaSeGuarda()
    {
        // With no record path nothing is written, even with a field to carry.
        QCOMPARE(EscreverRegistrosNoTexto({QString(), {QStringLiteral("a")}}), QString());
        const RegistrosDoTemplate lidos = LerRegistrosDoTexto(EscreverTextoGrade(tabela()));
        QVERIFY(lidos.registro.isEmpty());
        QVERIFY(lidos.levar.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TesteTextoRegistros)
#include "teste_texto_registros.moc"
