// A stored template named by the user, and what it asks of a run: the same answer for
// the window, plandora-lote and the server.
#include "templates/busca_template.h"
#include "templates/opcoes_do_template.h"
#include "templates/texto_grade.h"

#include <QTest>

// Tests EscolherTemplate and LerOpcoesDoTemplate over hand-built TTemplateVO values.
// EscolherTemplate gets a list of seven templates and a request. A whole number that matches an ID
// picks that template; otherwise the request is a name, and an exact name wins over a
// case-insensitive one. Any tie is refused with the tied IDs. LerOpcoesDoTemplate turns a stored
// template's text fields into run parameters: separator and delimiter indexes, the table-name
// fallback, the mapping table and the record path stored after the grid text. A bad stored value
// is refused with the template's name and the value.
class TesteOpcoesTemplate : public QObject {
    Q_OBJECT

    static TTemplateVO modelo(int id, const QString &nome)
    {
        TTemplateVO t;
        t.Id = id;
        t.Nome = nome;
        return t;
    }

private slots:
    void escolha_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<int>("id");         // 0: refused
        QTest::addColumn<QString>("recusa"); // a part of the refusal
        QTest::newRow("ID") << "2" << 2 << "";
        // "Vendas" matches ID 3 exactly and ID 4 only in another case, so ID 3 is chosen without a
        // refusal.
        QTest::newRow("exact name before another case") << "Vendas" << 3 << "";
        QTest::newRow("name in another case, only one") << "CLIENTES" << 1 << "";
        // Two case-insensitive matches and no exact one: refused, listing both IDs.
        QTest::newRow("several in other cases: their IDs") << "VENDAS" << 0 << "IDs 3, 4";
        // An exact name held by two templates is refused too, not resolved to the first.
        QTest::newRow("an exact name held twice") << "Duplo" << 0 << "IDs 5, 6";
        // No template has ID 2024, so the request is matched as a name, which ID 7 has.
        QTest::newRow("a number that is no ID is a name") << "2024" << 7 << "";
        // Not a whole number and no template's name, so the refusal quotes the request.
        QTest::newRow("1.5 is no ID") << "1.5" << 0 << "\"1.5\"";
        QTest::newRow("none") << "nada" << 0 << "Não há template";
    }
    void escolha()
    {
        QFETCH(QString, pedido);
        QFETCH(int, id);
        QFETCH(QString, recusa);
        const QList<TTemplateVO> lista{modelo(1, "clientes"), modelo(2, "notas"), modelo(3, "Vendas"),
                                       modelo(4, "vendas"),   modelo(5, "Duplo"), modelo(6, "Duplo"),
                                       modelo(7, "2024")};
        const TemplateEscolhido escolhido = EscolherTemplate(lista, pedido);
        // modelo is empty on a refusal, which counts here as ID 0.
        QCOMPARE(escolhido.modelo ? escolhido.modelo->Id : 0, id);
        QVERIFY2(escolhido.recusa.contains(recusa), qPrintable(escolhido.recusa));
        // Exactly one of the two is set: a chosen template and no refusal, or a refusal and none.
        QCOMPARE(escolhido.recusa.isEmpty(), id != 0);
    }

    void opcoes_data()
    {
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("delim");
        QTest::addColumn<QString>("nomeTabela");
        // Stored indexes map to characters: separator 3 gives ";" and 2 gives "|"; delimiter 2
        // gives a double quote and 1 a single quote.
        QTest::newRow("items") << "3"
                               << "2"
                               << "t"
                               << ";"
                               << "\""
                               << "t";
        // Both -1 and 0 fall back to separator "," and no delimiter.
        QTest::newRow("no choice: the defaults") << "-1"
                                                 << "-1"
                                                 << "t"
                                                 << ","
                                                 << ""
                                                 << "t";
        QTest::newRow("the caption: the defaults") << "0"
                                                   << "0"
                                                   << "t"
                                                   << ","
                                                   << ""
                                                   << "t";
        // An empty table name takes the value stored in the "raiz" field.
        QTest::newRow("no table name: the root's") << "2"
                                                   << "1"
                                                   << ""
                                                   << "|"
                                                   << "'"
                                                   << "raiz";
    }
    void opcoes()
    {
        QFETCH(QString, separador);
        QFETCH(QString, delimitador);
        QFETCH(QString, tabela);
        TabelaMapeamento mapa;
        mapa.setRowCount(2);
        mapa.setCelula(0, 1, "id");
        mapa.setCelula(3, 1, ">");
        // The lowercase output format "sql" comes back as "SQL" and FormatoSaida::Sql, and "S"
        // becomes IncluirCampos true. The "#registro" line after the grid text becomes
        // registros.registro, while the grid still yields the mapping table.
        const TTemplateVO t{9,      1,         {},          "x",
                            {},     "TEXT",    "sql",       tabela,
                            "raiz", separador, delimitador, EscreverTextoGrade(mapa) + "#registro=a/b\r\n",
                            "S"};
        const OpcoesDoTemplate o = LerOpcoesDoTemplate(t);
        QCOMPARE(o.recusa, QString());
        QCOMPARE(o.formatoSaida, QString("SQL"));
        QCOMPARE(o.parametros.FormatoSaida, FormatoSaida::Sql);
        QTEST(o.parametros.Separador, "sep");
        QTEST(o.parametros.Delimitador, "delim");
        QTEST(o.parametros.NomeTabela, "nomeTabela");
        QVERIFY(o.parametros.IncluirCampos);
        QCOMPARE(o.tabela.celula(3, 1), QString(">"));
        QCOMPARE(o.registros.registro, QString("a/b"));
    }

    void opcao_guardada_recusada()
    {
        // The separator "x" is no index; the refusal quotes both the template's name and that
        // value.
        const TTemplateVO t{9, 1, {}, "ruim", {}, "TEXT", "TEXT", "", "", "x", "0", {}, "N"};
        const OpcoesDoTemplate o = LerOpcoesDoTemplate(t);
        QVERIFY2(o.recusa.contains("\"ruim\"") && o.recusa.contains("\"x\""), qPrintable(o.recusa));
    }
};

QTEST_APPLESS_MAIN(TesteOpcoesTemplate)
#include "teste_opcoes_template.moc"
