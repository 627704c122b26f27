// The output lines of text, Excel and SQL output, from the grid and from the samples.
#include "processamento/gerador_saida.h"
#include "processamento/texto_saida.h"
#include "grade_de_teste.h"

#include <QTest>

namespace {
// The reshaped grid and the mapping table of the worked example.
GridDados gradeExemplo()
{
    return gradeDe({{"pais", "anos", "NOME"}, {"Brasil", "30", "ANA"}, {"Brasil", "25", "BRUNO"}});
}
TabelaMapeamento configExemplo()
{
    return configDe(
        {{"[NOVO]", "pais", "", "Brasil", "Brasil"}, {"idade", "anos", "30", ""}, {"nome", "NOME", "Ana", ">", "ANA"}});
}
QStringList gerar(const ParametrosSaida &p, const GridDados &grade, const TabelaMapeamento &config, const QString &modo)
{
    QStringList linhas;
    GerarLinhasSaida(p.Separador, p.Delimitador, p.FormatoSaida, p.NomeTabela, p.IncluirCampos, grade, config, linhas,
                     modo);
    return linhas;
}
const QString kInsert = QStringLiteral("INSERT INTO clientes (pais,anos,NOME) VALUES (");
} // namespace

class TesteGeradorSaida : public QObject {
    Q_OBJECT
private slots:
    void exemplo_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("incluirCampos");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("TEXT S com campos")
            << "TEXT"
            << "S" << true << QStringList{"pais,anos,NOME", "'Brasil','30','ANA'", "'Brasil','25','BRUNO'"};
        QTest::newRow("TEXT S sem campos")
            << "TEXT"
            << "S" << false << QStringList{"'Brasil','30','ANA'", "'Brasil','25','BRUNO'"};
        QTest::newRow("EXCEL igual a TEXT")
            << "EXCEL"
            << "S" << false << QStringList{"'Brasil','30','ANA'", "'Brasil','25','BRUNO'"};
        QTest::newRow("SQL S sem campos")
            << "SQL"
            << "S" << false << QStringList{kInsert + "'Brasil','30','ANA');", kInsert + "'Brasil','25','BRUNO');"};
        QTest::newRow("SQL S com campos: o cabecalho vira comando")
            << "SQL"
            << "S" << true
            << QStringList{kInsert + "'pais','anos','NOME');", kInsert + "'Brasil','30','ANA');",
                           kInsert + "'Brasil','25','BRUNO');"};
        QTest::newRow("TEXT C com campos") << "TEXT"
                                           << "C" << true << QStringList{"pais,anos,NOME", "'Brasil','30','ANA'"};
        QTest::newRow("SQL C ignora incluir campos") << "SQL"
                                                     << "C" << true << QStringList{kInsert + "'Brasil','30','ANA');"};
        QTest::newRow("JSON nao gera nada") << "JSON"
                                            << "S" << true << QStringList{};
    }
    void exemplo()
    {
        QFETCH(QString, formato);
        QFETCH(QString, modo);
        QFETCH(bool, incluirCampos);
        QFETCH(QStringList, esperado);
        const ParametrosSaida p{",", "'", formato, "clientes", incluirCampos};
        QCOMPARE(gerar(p, gradeExemplo(), configExemplo(), modo), esperado);
    }

    // Quotes that enclose a cell come off (the same kind at both ends); the value is then
    // delimited again, with the delimiter doubled inside it.
    void valores_data()
    {
        QTest::addColumn<QString>("celula");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("'abc'") << "'abc'"
                               << ""
                               << ","
                               << "abc";
        QTest::newRow("\"abc\"") << "\"abc\""
                                 << ""
                                 << ","
                                 << "abc";
        QTest::newRow("'abc\" fica") << "'abc\""
                                     << ""
                                     << ","
                                     << "\"'abc\"\"\"";
        QTest::newRow("abc' fica") << "abc'"
                                   << ""
                                   << ","
                                   << "abc'";
        QTest::newRow("12\" fica") << "12\""
                                   << "'"
                                   << ","
                                   << "'12\"'";
        QTest::newRow("aspa sozinha fica") << "'"
                                           << ""
                                           << ","
                                           << "'";
        QTest::newRow("aspa dupla sozinha fica") << "\""
                                                 << "'"
                                                 << ","
                                                 << "'\"'";
        QTest::newRow("''abc''") << "''abc''"
                                 << "'"
                                 << ","
                                 << "'''abc'''";
        QTest::newRow("apostrofo dobrado") << "O'Brien"
                                           << "'"
                                           << ","
                                           << "'O''Brien'";
        QTest::newRow("aspas duplas dobradas") << "diz \"oi\"."
                                               << "\""
                                               << ","
                                               << "\"diz \"\"oi\"\".\"";
        QTest::newRow("separador sem delimitador: RFC 4180") << "1,5"
                                                             << ""
                                                             << ","
                                                             << "\"1,5\"";
        QTest::newRow("aspas sem delimitador: RFC 4180") << "a\"b"
                                                         << ""
                                                         << ","
                                                         << "\"a\"\"b\"";
        QTest::newRow("quebra sem delimitador: RFC 4180") << "a\r\nb"
                                                          << ""
                                                          << ","
                                                          << "\"a\r\nb\"";
        QTest::newRow("virgula com separador |") << "1,5"
                                                 << ""
                                                 << "|"
                                                 << "1,5";
        QTest::newRow("separador com delimitador fica") << "1,5"
                                                        << "'"
                                                        << ","
                                                        << "'1,5'";
    }
    void valores()
    {
        QFETCH(QString, celula);
        QFETCH(QString, delimitador);
        QFETCH(QString, separador);
        QFETCH(QString, esperado);
        const GridDados grade = gradeDe({{"c", "d"}, {celula, "x"}});
        const TabelaMapeamento config = configDe({{"c", "c"}, {"d", "d"}});
        const QString x = delimitador + "x" + delimitador;
        QCOMPARE(gerar({separador, delimitador, "TEXT", "", false}, grade, config, "S"),
                 QStringList{esperado + separador + x});
    }

    void nomes_com_separador_entre_aspas_no_texto_mas_nao_no_sql()
    {
        const GridDados grade = gradeDe({{"a,b", "c"}, {"1", "2"}});
        const TabelaMapeamento config = configDe({{"a,b", "a,b"}, {"c", "c"}});
        QCOMPARE(gerar({",", "", "TEXT", "", true}, grade, config, "S"), (QStringList{"\"a,b\",c", "1,2"}));
        QCOMPARE(gerar({",", "", "SQL", "t", false}, grade, config, "S"),
                 QStringList{"INSERT INTO t (a,b,c) VALUES (1,2);"});
    }

    void casos_de_borda()
    {
        // Records without data columns: empty lines and empty value lists.
        GridDados semColunas = gradeDe({{}, {}});
        semColunas.setColumnCount(1);
        QCOMPARE(gerar({",", "", "TEXT", "", false}, semColunas, configDe({}), "S"), QStringList{""});
        QCOMPARE(gerar({",", "", "SQL", "t", false}, semColunas, configDe({}), "S"),
                 QStringList{"INSERT INTO t ) VALUES ();"});
        // The separator also parts the names of the head; an empty table name stays empty.
        QCOMPARE(gerar({"|", "", "SQL", "", false}, gradeDe({{"a", "b"}, {"1", "2"}}),
                       configDe({{"a", "a"}, {"b", "b"}}), "S"),
                 QStringList{"INSERT INTO  (a|b) VALUES (1|2);"});
        // A header without records.
        QCOMPARE(gerar({",", "", "TEXT", "", true}, gradeDe({{"a"}}), configDe({{"a", "a"}}), "S"), QStringList{"a"});
        QCOMPARE(gerar({",", "", "TEXT", "", false}, gradeDe({{"a"}}), configDe({{"a", "a"}}), "S"), QStringList{});
        // A mask of blanks makes the sample the output column, even when empty.
        QCOMPARE(gerar({",", "", "TEXT", "", false}, GridDados(),
                       configDe({{"a", "a", "x", "  ", ""}, {"b", "b", "y"}}), "C"),
                 QStringList{",y"});
    }

    void saida_gerada_em_blocos()
    {
        // Enough lines to fill several blocks, a line longer than a block, empty lines and
        // multi-byte characters: every line comes back whole, and the pieces join to the text.
        std::vector<std::string> esperadas;
        for (int i = 0; i < 120000; ++i)
            esperadas.push_back(i % 7 == 0 ? std::string() : "INSERT ('ção " + std::to_string(i) + "');");
        esperadas.insert(esperadas.begin() + 60000, std::string(5 << 20, 'x'));
        SaidaGerada saida;
        QVERIFY(saida.textoEmPedacos().empty());
        for (const std::string &linha : esperadas)
            saida.acrescentar(linha);
        QCOMPARE(saida.linhas(), esperadas.size());
        std::string juntas;
        for (std::size_t i = 0; i < esperadas.size(); ++i) {
            if (saida.linha(i) != esperadas[i])
                QFAIL(qPrintable(QString("linha %1").arg(i)));
            juntas += esperadas[i] + (i + 1 < esperadas.size() ? "\n" : "");
        }
        const std::vector<std::string_view> pedacos = saida.textoEmPedacos();
        QVERIFY(pedacos.size() > 2);
        std::string lidas;
        for (const std::string_view pedaco : pedacos)
            lidas += pedaco;
        QVERIFY(lidas == juntas);
        saida.limpar();
        saida.acrescentar("");
        QCOMPARE(saida.linhas(), std::size_t(1));
        QCOMPARE(saida.linha(0), std::string_view());
    }

    void arvore_de_saida()
    {
        QCOMPARE(TextosArvoreSaida("'", configExemplo()), (QStringList{"pais: 'Brasil'", "anos: '30'", "NOME: 'ANA'"}));
        QCOMPARE(TextosArvoreSaida("", configDe({{"a", "", "1"}})), QStringList{": 1"});
        QCOMPARE(TextosArvoreSaida("'", configDe({})), QStringList{});
    }
};

QTEST_APPLESS_MAIN(TesteGeradorSaida)
#include "teste_gerador_saida.moc"
