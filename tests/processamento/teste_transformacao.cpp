// Reshaping the input grid by the mapping table.
#include "grade_de_teste.h"
#include "transformacao_grade.h"

#include <QTest>

using Linhas = std::vector<QStringList>;
Q_DECLARE_METATYPE(Linhas)

class TesteTransformacao : public QObject {
    Q_OBJECT
private slots:
    void pipeline_local_data()
    {
        QTest::addColumn<Linhas>("entrada");
        QTest::addColumn<Linhas>("mapeamento");
        QTest::addColumn<bool>("semCabecalho");
        QTest::addColumn<Linhas>("esperado");
        const Linhas pessoas{{"nome", "idade", "cidade"}, {"Ana", "30", "Rio"}, {"Bruno", "25", "Recife"}};
        QTest::newRow("exemplo: constante, ordem, maiusculas, nomes")
            << pessoas << Linhas{{"[NOVO]", "pais", "", "Brasil"}, {"idade", "anos", "30", ""}, {"nome", "NOME", "Ana", ">"}}
            << false << Linhas{{"pais", "anos", "NOME"}, {"Brasil", "30", "ANA"}, {"Brasil", "25", "BRUNO"}};
        QTest::newRow("sem linhas de mapeamento tudo sai") << pessoas << Linhas{} << false << Linhas{{}, {}, {}};
        QTest::newRow("so cabecalho: coluna nova sem valores")
            << Linhas{{"nome"}} << Linhas{{"[NOVO]", "x", "", "k"}, {"nome", "nome"}} << false << Linhas{{"x", "nome"}};
        // Unlike the plan, this path drops mapping rows whose field is absent ("Ação", "uf")
        // without raising, and keeps only "n".
        QTest::newRow("caixa ASCII casa, acento e branco final nao")
            << Linhas{{"Nome", "AÇÃO", "uf "}, {"a", "b", "c"}}
            << Linhas{{"nome", "n", "", ">"}, {"Ação", "acao"}, {"uf", "uf"}} << false << Linhas{{"n"}, {"A"}};
        QTest::newRow("mascara em branco nao muda; entrada copiada na coluna nova")
            << Linhas{{"a"}, {"x"}} << Linhas{{"[NOVO]", "n", "fixo", "   "}, {"a", "a", "", " \t"}} << false
            << Linhas{{"n", "a"}, {"fixo", "x"}};
        QTest::newRow("[novo] minusculo: entrada passa pela mascara")
            << Linhas{{"a"}, {"x"}} << Linhas{{"[novo]", "n", "abc", ">"}, {"a", "a"}} << false
            << Linhas{{"n", "a"}, {"ABC", "x"}};
        QTest::newRow("entrada sem cabecalho: a primeira linha vira dado")
            << Linhas{{"Ana", "30"}, {"Rui", "41"}} << Linhas{{"30", "idade"}, {"Ana", "nome", "", ">"}} << true
            << Linhas{{"idade", "nome"}, {"30", "ANA"}, {"41", "RUI"}};
        // Rename and mask reach only the leftmost "a". The second "a" keeps its name and value
        // because the table configures that name.
        QTest::newRow("nome repetido: vale a primeira coluna da esquerda")
            << Linhas{{"a", "a"}, {"1", "2"}} << Linhas{{"a", "b", "", ">"}} << false << Linhas{{"b", "a"}, {"1", "2"}};
    }
    void pipeline_local()
    {
        QFETCH(Linhas, entrada);
        QFETCH(Linhas, mapeamento);
        QFETCH(bool, semCabecalho);
        QFETCH(Linhas, esperado);
        GridDados grade = gradeDe(entrada);
        TransformarGradeLocal(grade, configDe(mapeamento), semCabecalho);
        QCOMPARE(linhasDe(grade), esperado);
    }

    void ordem_alem_da_ultima_coluna_falha()
    {
        GridDados grade = gradeDe({{"a", "b"}, {"1", "2"}});
        const TabelaMapeamento config = configDe({{"sumiu", "s"}, {"a", "a"}, {"b", "b"}});
        // The column named in the "sumiu" row does not exist, so after the unconfigured columns
        // are removed only a and b remain, and the ordering step is expected to throw.
        ExcluirColunasNaoConfiguradas(grade, config);
        QVERIFY_THROWS_EXCEPTION(ErroProcessamento, OrdenarColunas(grade, config));
    }

    // Mapping rows whose field the input lacks, by the same name rule the steps use;
    // new-field rows in any letter case are not fields.
    void campos_ausentes_data()
    {
        QTest::addColumn<QStringList>("cabecalho");
        QTest::addColumn<QStringList>("originais");
        QTest::addColumn<QStringList>("ausentes");
        QTest::newRow("todos presentes, caixa ASCII") << QStringList{"Nome", "idade"} << QStringList{"nome", "IDADE"} << QStringList{};
        QTest::newRow("acento, branco final, vazio")
            << QStringList{"AÇÃO", "uf "} << QStringList{"Ação", "uf", "", "uf "} << QStringList{"Ação", "uf", ""};
        QTest::newRow("marcadores e repeticoes")
            << QStringList{"a"} << QStringList{"[NOVO]", "[novo]", "x", "a", "x", "[ NOVO]"} << QStringList{"x", "[ NOVO]"};
        QTest::newRow("coluna sem nome casa linha vazia") << QStringList{"a", ""} << QStringList{"", "a"} << QStringList{};
    }
    void campos_ausentes()
    {
        QFETCH(QStringList, cabecalho);
        QFETCH(QStringList, originais);
        QFETCH(QStringList, ausentes);
        Linhas mapeamento;
        for (const QString &o : originais)
            mapeamento.push_back({o, o});
        const TabelaMapeamento config = configDe(mapeamento);
        GridDados grade = gradeDe({cabecalho, QStringList(cabecalho.size(), "1")});
        // Unlike the plan tests, this overload takes the grid itself and not its list of names.
        QCOMPARE(CamposAusentes(grade, config), ausentes);
        if (ausentes.isEmpty())
            VerificarCamposDaEntrada(grade, config);
        else
            QVERIFY_THROWS_EXCEPTION(ErroProcessamento, VerificarCamposDaEntrada(grade, config));
    }

    void contagem_de_campos()
    {
        const GridDados grade = gradeDe({{"A", "b", "c", "a"}});
        // "a" matches two columns; each column counts once; marker rows in any case count.
        QCOMPARE(ContarCamposConfigurados(grade, configDe({{"a"}, {"a"}, {"[novo]"}, {"[NOVO]"}, {"x"}})), 4);
    }
};

QTEST_APPLESS_MAIN(TesteTransformacao)
#include "teste_transformacao.moc"
