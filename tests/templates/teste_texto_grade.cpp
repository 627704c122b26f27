// The text form of the mapping table: byte for byte as stored, and read back.
#include "layout/config_dados_saida.h"
#include "templates/texto_grade.h"

#include <QTest>

namespace {
// Tests EscreverTextoGrade and LerTextoGrade on a mapping table built by MontarConfigDadosSaida
// from a small input grid. The text starts with "columns,rows" and a "cw column,width" line per
// column. Then comes a "column,row,text" line for each cell that has text, row by row, each line
// ending in CR LF. The tests check the exact bytes, a round trip with awkward cell text and a half
// width, and a reader that stops at bad lines and refuses counts too large for the memory.
TabelaMapeamento tabelaExemplo()
{
    GridDados entrada;
    entrada.setColumnCount(3);
    entrada.setRowCount(3);
    // Row 1 of the input names the fields and row 2 holds their values; each field becomes a
    // mapping row with its name as both original and desired name and its value under "Entrada".
    entrada.setCelula(1, 1, "id");
    entrada.setCelula(2, 1, "nome");
    entrada.setCelula(1, 2, "1");
    entrada.setCelula(2, 2, "Maria");
    TabelaMapeamento tabela;
    MontarConfigDadosSaida(tabela, &entrada);
    // Only the first field is changed: it is renamed and given a mask and an output value, so the
    // second field's row keeps empty cells that are left out of the text.
    tabela.setCelula(1, 1, "codigo");
    tabela.setCelula(3, 1, "[0]");
    tabela.setCelula(4, 1, "1");
    return tabela;
}
} // namespace

class TesteTextoGrade : public QObject {
    Q_OBJECT
private slots:
    void exemplo_byte_a_byte()
    {
        // Row 2 has no line for columns 3 and 4 because those cells are empty.
        const QString esperado = QStringList{"5,3",
                                             "cw 0,150",
                                             "cw 1,200",
                                             "cw 2,200",
                                             "cw 3,150",
                                             "cw 4,200",
                                             "0,0,Nome Campo Original",
                                             "1,0,Nome Campo Desejado",
                                             "2,0,Entrada",
                                             "3,0,Formatação",
                                             "4,0,Saída",
                                             "0,1,id",
                                             "1,1,codigo",
                                             "2,1,1",
                                             "3,1,[0]",
                                             "4,1,1",
                                             "0,2,nome",
                                             "1,2,nome",
                                             "2,2,Maria"}
                                     .join("\r\n")
                                 + "\r\n";
        QCOMPARE(EscreverTextoGrade(tabelaExemplo()), esperado);
    }

    void ida_e_volta_data()
    {
        QTest::addColumn<QString>("celula");
        QTest::addColumn<QString>("lida");
        QTest::newRow("virgulas na mascara") << "[#,##0.00]/100"
                                             << "[#,##0.00]/100";
        QTest::newRow("LF sem CR fica") << "a\nb"
                                        << "a\nb";
        QTest::newRow("tabulacao fica") << "a\tb"
                                        << "a\tb";
        QTest::newRow("CR LF volta inteiro") << "a\r\nb"
                                             << "a\r\nb";
        QTest::newRow("CR sem LF vira tabulacao") << "a\rb"
                                                  << "a\tb";
        // CR LF followed by NUL comes back whole; only a CR without LF changes.
        QTest::newRow("CR e NUL") << QString("a\r\n") + QChar(0) << QString("a\r\n") + QChar(0);
    }
    void ida_e_volta()
    {
        QFETCH(QString, celula);
        QFETCH(QString, lida);
        TabelaMapeamento tabela = tabelaExemplo();
        tabela.setCelula(3, 2, celula);
        // Rounding sends 87.5 to 88; under the same rule 86.5 would go to 86.
        tabela.setLargura(2, 87.5); // halves go to the even neighbour
        const QString texto = EscreverTextoGrade(tabela);
        QVERIFY(texto.contains("cw 2,88\r\n"));
        TabelaMapeamento lidaTabela;
        LerTextoGrade(texto, lidaTabela);
        QCOMPARE(lidaTabela.rowCount(), 3);
        QCOMPARE(lidaTabela.columnCount(), 5);
        QCOMPARE(lidaTabela.largura(2), 88.0);
        QCOMPARE(lidaTabela.celula(3, 2), lida);
        QCOMPARE(lidaTabela.celula(3, 0), QString("Formatação"));
        QCOMPARE(lidaTabela.celula(1, 1), QString("codigo"));
    }

    void leitura_para_na_linha_estranha()
    {
        TabelaMapeamento tabela;
        // Reading stops at the first bad line: "0,1,a" before it is kept, and "0,2,b" after it is
        // never read.
        LerTextoGrade("5,3\r\n0,1,a\r\nsem virgula\r\n0,2,b\r\n", tabela);
        QCOMPARE(tabela.celula(0, 1), QString("a"));
        QCOMPARE(tabela.celula(0, 2), QString());
        // The cell read as "a" before is now empty, so each read starts from an emptied table and
        // the bad first cell line keeps everything out.
        LerTextoGrade("5,3\r\n,1,a\r\n0,2,b\r\n", tabela);
        QCOMPARE(tabela.celula(0, 2), QString());
        QCOMPARE(tabela.celula(0, 1), QString());
        // Counts no table reaches are not taken (they would take all the memory).
        TabelaMapeamento vazia;
        // Two billion rows is refused outright, and the table keeps no rows.
        LerTextoGrade("5,2000000000\r\n0,1,a\r\n", vazia);
        QCOMPARE(vazia.rowCount(), 0);
        // Nor counts within those limits that a few bytes claim: 60 million cells.
        LerTextoGrade("66,911414\r\n0,1,a\r\n", vazia);
        QCOMPARE(vazia.rowCount(), 0);
        // 5 by 1000 is taken, and the 1000 rows stay although only one cell line follows.
        LerTextoGrade("5,1000\r\n0,1,a\r\n", vazia); // a real table's counts stay
        QCOMPARE(vazia.rowCount(), 1000);
    }
};

QTEST_APPLESS_MAIN(TesteTextoGrade)
#include "teste_texto_grade.moc"
