// Building and editing the mapping table.
#include "layout/config_dados_saida.h"
#include "layout/mascara_formatacao.h"

#include <QTest>

namespace {
// Row 1 gets the field names and, when primeiro is not empty, row 2 gets the first record, both
// from column 1 on. So {"id","nome"} with {"1","'Maria'"} gives 3 columns and 3 rows. primeiro,
// when given, must have at least as many entries as nomes.
GridDados entradaDe(const QStringList &nomes, const QStringList &primeiro)
{
    GridDados g;
    g.setColumnCount(int(nomes.size()) + 1);
    g.setRowCount(primeiro.isEmpty() ? 2 : 3);
    for (int c = 0; c < nomes.size(); ++c) {
        g.setCelula(c + 1, 1, nomes[c]);
        if (!primeiro.isEmpty())
            g.setCelula(c + 1, 2, primeiro[c]);
    }
    return g;
}
// Reads row r through every column, one string per cell, so a whole row can be checked with a
// single QCOMPARE.
QStringList linha(const TabelaMapeamento &t, int r)
{
    QStringList l;
    for (int c = 0; c < t.columnCount(); ++c)
        l << t.celula(c, r);
    return l;
}
} // namespace

class TesteTabelaMapeamento : public QObject {
    Q_OBJECT
private slots:
    void montagem()
    {
        TabelaMapeamento t;
        t.setRowCount(4);
        // A leftover row count of 4 and an edit in row 3 must not survive the rebuild.
        t.setCelula(1, 3, "edição antiga");
        const GridDados entrada = entradaDe({"id", "nome"}, {"1", "'Maria'"});
        MontarConfigDadosSaida(t, &entrada);
        // The rebuild keeps one header row plus one row per field, 1 + 2 = 3, so the old row 3 and
        // its edit are gone.
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(linha(t, 0),
                 (QStringList{"Nome Campo Original", "Nome Campo Desejado", "Entrada", "Formatação", "Saída"}));
        QCOMPARE(linha(t, 1), (QStringList{"id", "id", "1", "", ""}));
        // The sample 'Maria' loses its outer apostrophes, and the Formatação and Saída columns
        // start empty.
        QCOMPARE(linha(t, 2), (QStringList{"nome", "nome", "Maria", "", ""}));
        QCOMPARE(t.largura(0), 150.0);
        QCOMPARE(t.largura(1), 200.0);
        // No record: empty samples.
        const GridDados semRegistro = entradaDe({"a"}, {});
        // Rebuilding the same table over a grid with no record row clears the Entrada column
        // rather than keeping the earlier "1".
        MontarConfigDadosSaida(t, &semRegistro);
        QCOMPARE(linha(t, 1), (QStringList{"a", "a", "", "", ""}));
    }

    // Outer quotes are removed only when the first and last characters are the same quote mark. A
    // lone quote, mixed marks or a quote on one side only stay as they are.
    void aspas_da_amostra_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("amostra");
        QTest::newRow("apostrofos") << "'abc'"
                                    << "abc";
        QTest::newRow("aspas duplas") << "\"abc\""
                                      << "abc";
        QTest::newRow("acentos entre aspas") << "\"Café\""
                                             << "Café";
        QTest::newRow("par vazio") << "''"
                                   << "";
        QTest::newRow("polegadas ficam") << "12\""
                                         << "12\"";
        QTest::newRow("aspas diferentes ficam") << "'abc\""
                                                << "'abc\"";
        QTest::newRow("so no inicio fica") << "'abc"
                                           << "'abc";
        QTest::newRow("so no fim fica") << "abc'"
                                        << "abc'";
        QTest::newRow("aspa no fim de texto com aspas fica") << "Café \"especial\""
                                                             << "Café \"especial\"";
        QTest::newRow("aspa no meio fica") << "a'b"
                                           << "a'b";
        QTest::newRow("aspa sozinha fica") << "\""
                                           << "\"";
        // Only one pair comes off, so ''x'' keeps its inner pair.
        QTest::newRow("duas de cada lado perdem uma") << "''x''"
                                                      << "'x'";
    }
    void aspas_da_amostra()
    {
        QFETCH(QString, valor);
        QFETCH(QString, amostra);
        QCOMPARE(RemoverAspasExternas(valor), amostra);
    }

    void insercao_exclusao_e_arrasto()
    {
        TabelaMapeamento t;
        const GridDados entrada = entradaDe({"a", "b"}, {"1", "2"});
        MontarConfigDadosSaida(t, &entrada);
        // Each new row goes in at row 1, just under the header, and pushes the existing rows down.
        // So after the second insertion the edited row is at row 2.
        InserirLinhaNova(t);
        t.setCelula(1, 1, "primeira nova");
        InserirLinhaNova(t);
        QCOMPARE(linha(t, 1), (QStringList{"[NOVO]", "", "", "", ""}));
        QCOMPARE(t.celula(1, 2), QString("primeira nova"));
        // The count is 1 header + 2 fields + 2 new rows = 5.
        QCOMPARE(t.rowCount(), 5);
        // Row 1 is taken out and put at index 4, so the rows between move up one: "b" goes from 4
        // to 3.
        t.moverLinha(1, 4); // dragging the newest row to the end
        QCOMPARE(t.celula(0, 4), QString("[NOVO]"));
        QCOMPARE(t.celula(0, 3), QString("b"));
        // After the move, row 1 holds the "primeira nova" row, so deleting it brings "a" up to row
        // 1.
        t.excluirLinha(1); // the first new row goes, the rows below move up
        QCOMPARE(linha(t, 1), (QStringList{"a", "a", "1", "", ""}));
        QCOMPARE(t.rowCount(), 4);
    }

    void saida_da_linha()
    {
        TabelaMapeamento t;
        const GridDados entrada = entradaDe({"nome"}, {"ana"});
        MontarConfigDadosSaida(t, &entrada);
        // Column 3 is the Formatação column; the mask ">" turns the sample "ana" into "ANA".
        t.setCelula(3, 1, ">");
        QCOMPARE(SaidaDaLinha(t, 1), QString("ANA"));
        InserirLinhaNova(t);
        t.setCelula(3, 1, ">");
        // Row 1 is now the new row, which has no source field, so its Formatação text comes out
        // unchanged.
        QCOMPARE(SaidaDaLinha(t, 1), QString(">")); // a new row's constant is copied as it is
    }
};

QTEST_APPLESS_MAIN(TesteTabelaMapeamento)
#include "teste_tabela_mapeamento.moc"
