/*
 * Tests GridDados, whose row 0 and column 0 are fixed label cells, together with its item model.
 * The label tests show letters and numbers written again by each count setter. Moves, inserts and
 * deletes are checked by reading whole rows or columns through linha and coluna. The text tests
 * cover long values, repeated overwrites, compaction with ajustarAoConteudo, and cells that point
 * into an adopted shared text until they are written again.
 */
#include "grade/grid_dados.h"
#include "grade/modelo_grid_dados.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Every cell of row r, fixed column 0 included, so callers use mid(1) to drop the label.
QStringList linha(const GridDados &g, int r)
{
    QStringList textos;
    for (int c = 0; c < g.columnCount(); ++c)
        textos << g.celula(c, r);
    return textos;
}
QStringList coluna(const GridDados &g, int c)
{
    QStringList textos;
    for (int r = 0; r < g.rowCount(); ++r)
        textos << g.celula(c, r);
    return textos;
}
} // namespace

class TesteGridDados : public QObject {
    Q_OBJECT
private slots:
    void rotulosDasColunas_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("letras");
        QTest::newRow("primeira") << 1 << "A";
        QTest::newRow("ultima de uma letra") << 26 << "Z";
        // The letters count in base 26 with no zero: 27 = 1·26 + 1 gives "AA", 52 = 1·26 + 26
        // gives "AZ", 53 = 2·26 + 1 gives "BA".
        QTest::newRow("k=26") << 27 << "AA";
        QTest::newRow("k=51") << 52 << "AZ";
        QTest::newRow("k=52") << 53 << "BA";
        // The corner cell (0, 0) has no label.
        QTest::newRow("fixa") << 0 << "";
    }
    void rotulosDasColunas()
    {
        QFETCH(int, coluna);
        QFETCH(QString, letras);
        GridDados g;
        g.setRowCount(2);
        g.setColumnCount(60);
        QCOMPARE(g.celula(coluna, 0), letras);
    }

    void rotulosReescritosAoDefinirContagem()
    {
        GridDados g;
        g.setRowCount(4);
        g.setColumnCount(3);
        QCOMPARE(linha(g, 0), QStringList({"", "A", "B"}));
        QCOMPARE(coluna(g, 0), QStringList({"", "1", "2", "3"}));
        g.setCelula(1, 0, "nome");
        g.setCelula(0, 2, "x");
        QCOMPARE(g.celula(1, 0), QString("nome"));
        QCOMPARE(g.celula(0, 2), QString("x"));
        g.setRowCount(4); // same value: labels are written again
        QCOMPARE(g.celula(1, 0), QString("A"));
        QCOMPARE(g.celula(0, 2), QString("2"));
    }

    // limparTudo blanks the labels too, and they come back only when a count is set again.
    void limparTudoApagaRotulosAteNovaContagem()
    {
        GridDados g;
        g.setRowCount(3);
        g.setColumnCount(3);
        g.setCelula(1, 1, "v");
        g.limparTudo();
        QCOMPARE(linha(g, 0), QStringList({"", "", ""}));
        QCOMPARE(coluna(g, 0), QStringList({"", "", ""}));
        QCOMPARE(g.celula(1, 1), QString());
        g.setColumnCount(3);
        QCOMPARE(g.celula(2, 0), QString("B"));
        QCOMPARE(g.celula(0, 1), QString("1"));
    }

    void limparNaoFixasMantemRotulos()
    {
        GridDados g;
        g.setRowCount(3);
        g.setColumnCount(3);
        g.setCelula(1, 0, "nome");
        g.setCelula(2, 2, "v");
        g.limparCelulasNaoFixas();
        QCOMPARE(g.celula(2, 2), QString());
        QCOMPARE(g.celula(1, 0), QString("nome"));
        QCOMPARE(g.rowCount(), 3);
    }

    void operacoesDeColunas()
    {
        GridDados g;
        g.setRowCount(3);
        g.setColumnCount(4);
        for (int c = 1; c < 4; ++c)
            for (int r = 1; r < 3; ++r)
                g.setCelula(c, r, QString("%1%2").arg(QChar('a' + c - 1)).arg(r));
        // Column 3 moves to position 1 and the others shift right: a, b, c becomes c, a, b.
        g.moverColuna(3, 1);
        QCOMPARE(linha(g, 1).mid(1), QStringList({"c1", "a1", "b1"}));
        g.inserirColunas(2);
        QCOMPARE(g.columnCount(), 5);
        QCOMPARE(linha(g, 2).mid(1), QStringList({"c2", "", "a2", "b2"}));
        // After the insert, the header row reads up to D, so labels follow the new count.
        QCOMPARE(linha(g, 0), QStringList({"", "A", "B", "C", "D"}));
        g.excluirColunas(1);
        QCOMPARE(linha(g, 1).mid(1), QStringList({"", "a1", "b1"}));
    }

    void operacoesDeLinhas()
    {
        GridDados g;
        g.setRowCount(4);
        g.setColumnCount(2);
        for (int r = 1; r < 4; ++r)
            g.setCelula(1, r, QString::number(r * 10));
        // Row 1 moves to the end: 10, 20, 30 becomes 20, 30, 10.
        g.moverLinha(1, 3);
        QCOMPARE(coluna(g, 1).mid(1), QStringList({"20", "30", "10"}));
        g.inserirLinhas(1);
        QCOMPARE(coluna(g, 1).mid(1), QStringList({"", "20", "30", "10"}));
        QCOMPARE(coluna(g, 0), QStringList({"", "1", "2", "3", "4"}));
        // This removes two rows starting at row 2 (20 and 30), leaving the empty inserted row and
        // 10.
        g.excluirLinhas(2, 2);
        QCOMPARE(coluna(g, 1).mid(1), QStringList({"", "10"}));
    }

    void textosLongosReescritosECopiados()
    {
        GridDados g;
        g.setRowCount(3);
        g.setColumnCount(2);
        // 20 MiB is past the 16 MiB that 24 bits can count, so the length must be kept some other
        // way.
        const std::string longo(20 * 1024 * 1024, 'x'); // past the 24-bit length
        g.setCelulaUtf8(1, 1, longo);
        QCOMPARE(g.celulaUtf8(1, 1).size(), longo.size());
        // Overwriting a cell many times must not grow memory without bound nor lose a value.
        for (int i = 0; i < 200000; ++i)
            g.setCelula(1, 2, QString::number(i));
        QCOMPARE(g.celula(1, 2), QString::number(199999));
        g.ajustarAoConteudo(); // the room given back, never a text
        QCOMPARE(g.celula(1, 2), QString::number(199999));
        QCOMPARE(g.celulaUtf8(1, 1), std::string_view(longo));
        // The source view points into storage that the write itself may move or reuse, yet the
        // copy must come out whole.
        g.setCelulaUtf8(1, 2, g.celulaUtf8(1, 1)); // a text from the same column
        QCOMPARE(g.celulaUtf8(1, 2), std::string_view(longo));
        g.setCelula(1, 1, QStringLiteral("São"));
        QCOMPARE(g.celula(1, 1), QStringLiteral("São"));
    }

    void textoAdotadoSemCopia()
    {
        auto fonte = std::make_shared<std::string>("Ana;30;Rui;41");
        std::weak_ptr<const std::string> observador = fonte;
        GridDados g;
        g.setRowCount(3);
        g.setColumnCount(3);
        // The grid shares the text from here on; cells set from pieces of it keep pointing into
        // it.
        g.adotarTexto(std::move(fonte));
        const std::string_view texto = *observador.lock();
        g.setCelulaDoTexto(1, 1, texto.substr(0, 3));
        g.setCelulaDoTexto(2, 1, texto.substr(4, 2));
        g.setCelulaDoTexto(1, 2, texto.substr(7, 3));
        g.setCelulaDoTexto(2, 2, "fora"); // not a piece of the text: copied
        QCOMPARE(linha(g, 1).mid(1), QStringList({"Ana", "30"}));
        QCOMPARE(linha(g, 2).mid(1), QStringList({"Rui", "fora"}));
        QVERIFY(g.celulaUtf8(1, 1).data() == texto.data()); // shared, not copied
        g.ajustarAoConteudo();
        QCOMPARE(linha(g, 2).mid(1), QStringList({"Rui", "fora"}));
        QVERIFY(g.celulaUtf8(1, 1).data() == texto.data());

        // Columns swap, then row 1 is removed: the row that was Rui, fora becomes fora, Rui, and
        // Rui is the only piece still pointing into the text.
        g.moverColuna(2, 1);
        g.excluirLinhas(1);
        QCOMPARE(linha(g, 1).mid(1), QStringList({"fora", "Rui"}));
        // A cell rewritten from its own text, when it is the last piece in use.
        g.setCelulaUtf8(2, 1, g.celulaUtf8(2, 1));
        QCOMPARE(g.celula(2, 1), QString("Rui"));
        // Rewriting that last piece copies it, so the grid drops its reference and the shared text
        // is freed.
        QVERIFY(observador.expired()); // no cell points into it any more
        g.setCelula(1, 0, "nome");
        g.limparCelulasNaoFixas();
        QCOMPARE(g.celula(1, 0), QString("nome"));
    }

    void escritaForaDosLimitesIgnorada()
    {
        GridDados g;
        g.setRowCount(2);
        g.setColumnCount(2);
        // Writes outside the grid do nothing and never grow it.
        g.setCelula(5, 1, "x");
        g.setCelula(1, 7, "x");
        g.setCelula(-1, -1, "x");
        QCOMPARE(g.celula(5, 1), QString());
        QCOMPARE(g.columnCount(), 2);
    }

    void modeloMostraLinhasEColunasDesdeUm()
    {
        GridDados g;
        ModeloGridDados modelo(g);
        QSignalSpy resets(&modelo, &QAbstractItemModel::modelReset);
        {
            AtualizacaoSuspensa suspensa(modelo);
            g.setRowCount(3);
            g.setColumnCount(3);
            g.setCelula(2, 1, "v");
            // A nested suspension adds no reset of its own: all the changes above end in exactly
            // one modelReset.
            AtualizacaoSuspensa aninhada(modelo);
        }
        QCOMPARE(resets.count(), 1);
        // The model hides row 0 and column 0, so a 3×3 grid shows as 2×2 and model (r, c) is grid
        // cell (c+1, r+1).
        QCOMPARE(modelo.rowCount(), 2);
        QCOMPARE(modelo.columnCount(), 2);
        QCOMPARE(modelo.data(modelo.index(0, 1), Qt::DisplayRole).toString(), QString("v"));
        QCOMPARE(modelo.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("B"));
        QCOMPARE(modelo.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString("2"));
        // Model row 1, column 0 is written to grid cell (1, 2).
        QVERIFY(modelo.setData(modelo.index(1, 0), "novo", Qt::EditRole));
        QCOMPARE(g.celula(1, 2), QString("novo"));
    }
};

// The tests run with no application object, so nothing here needs an event loop.
QTEST_APPLESS_MAIN(TesteGridDados)
#include "teste_grid_dados.moc"
