// The mapping table compiled for one input, and the grid reshaped by it.
#include "grade_de_teste.h"
#include "processamento/plano_mapeamento.h"

#include <QTest>

using Linhas = std::vector<QStringList>;
// Lets Linhas be used as a QTest data column.
Q_DECLARE_METATYPE(Linhas)

namespace {
// The views point into textos and own nothing, so textos must stay alive for as long as the plan
// or the cells use them.
std::vector<std::string_view> vistas(const std::vector<std::string> &textos)
{
    return std::vector<std::string_view>(textos.begin(), textos.end());
}
} // namespace

class TestePlanoMapeamento : public QObject {
    Q_OBJECT
private slots:
    void grade_remodelada_data()
    {
        QTest::addColumn<Linhas>("entrada");
        QTest::addColumn<Linhas>("mapeamento");
        QTest::addColumn<bool>("semCabecalho");
        QTest::addColumn<Linhas>("esperado");
        const Linhas pessoas{{"nome", "idade", "cidade"}, {"Ana", "30", "Rio"}, {"Bruno", "25", "Recife"}};
        // Each mapping row is {original field, new name, value, mask}. "[NOVO]" with an empty
        // value and "Brasil" in the last place fills every record with Brasil. The values "30" and
        // "Ana" on field rows have no effect. ">" turns "Ana" into "ANA".
        QTest::newRow("exemplo: constante, ordem, maiusculas, nomes")
            << pessoas
            << Linhas{{"[NOVO]", "pais", "", "Brasil"}, {"idade", "anos", "30", ""}, {"nome", "NOME", "Ana", ">"}}
            << false << Linhas{{"pais", "anos", "NOME"}, {"Brasil", "30", "ANA"}, {"Brasil", "25", "BRUNO"}};
        // With no mapping rows every column is dropped, and each of the three rows is left empty.
        QTest::newRow("sem linhas de mapeamento tudo sai") << pessoas << Linhas{} << false << Linhas{{}, {}, {}};
        QTest::newRow("so cabecalho: coluna nova sem valores")
            << Linhas{{"nome"}} << Linhas{{"[NOVO]", "x", "", "k"}, {"nome", "nome"}} << false << Linhas{{"x", "nome"}};
        // "Nome" matches "nome" by ASCII case. "AÇÃO" has no mapping row and is removed.
        QTest::newRow("caixa ASCII casa")
            << Linhas{{"Nome", "AÇÃO"}, {"a", "b"}} << Linhas{{"nome", "n", "", ">"}} << false << Linhas{{"n"}, {"A"}};
        // A mask made only of spaces or tabs leaves the value as it is, and "fixo" is used as
        // given.
        QTest::newRow("mascara em branco nao muda; entrada copiada na coluna nova")
            << Linhas{{"a"}, {"x"}} << Linhas{{"[NOVO]", "n", "fixo", "   "}, {"a", "a", "", " \t"}} << false
            << Linhas{{"n", "a"}, {"fixo", "x"}};
        QTest::newRow("[novo] minusculo: entrada passa pela mascara")
            << Linhas{{"a"}, {"x"}} << Linhas{{"[novo]", "n", "abc", ">"}, {"a", "a"}} << false
            << Linhas{{"n", "a"}, {"ABC", "x"}};
        // With semCabecalho set, the first row supplies the names to match ("30" names the age
        // column) and still stays as data under the new header.
        QTest::newRow("entrada sem cabecalho: a primeira linha vira dado")
            << Linhas{{"Ana", "30"}, {"Rui", "41"}} << Linhas{{"30", "idade"}, {"Ana", "nome", "", ">"}} << true
            << Linhas{{"idade", "nome"}, {"30", "ANA"}, {"41", "RUI"}};
        // Every mapping row is its own column: the n-th row naming a field takes the n-th
        // column of that name, and a row naming it once more takes the last one again.
        QTest::newRow("nomes repetidos na ordem da entrada")
            << Linhas{{"x", "x", "y"}, {"1", "2", "3"}} << Linhas{{"x", "x"}, {"x", "x"}, {"y", "y"}} << false
            << Linhas{{"x", "x", "y"}, {"1", "2", "3"}};
        // The three empty-named mapping rows take the two unnamed columns in input order.
        QTest::newRow("colunas sem nome na ordem da entrada")
            << Linhas{{"a", "", "", "b"}, {"1", "2", "3", "4"}}
            << Linhas{{"a", "a"}, {"", "v1"}, {"", "v2"}, {"b", "b"}} << false
            << Linhas{{"a", "v1", "v2", "b"}, {"1", "2", "3", "4"}};
        QTest::newRow("colunas novas cada uma com seu valor e sua ordem")
            << Linhas{{"a"}, {"1"}}
            << Linhas{{"[NOVO]", "p", "", "P"}, {"a", "a"}, {"[NOVO]", "q", "", "Q"}, {"[NOVO]", "r", "R"}} << false
            << Linhas{{"p", "a", "q", "r"}, {"P", "1", "Q", "R"}};
        // Two rows over one field give two output columns. The masks change case beyond ASCII too:
        // "Lúcia" becomes "LÚCIA" and "lúcia".
        QTest::newRow("o mesmo campo duas vezes com mascaras diferentes")
            << Linhas{{"nome", "uf"}, {"Lúcia", "al"}}
            << Linhas{{"nome", "N", "", ">"}, {"nome", "n", "", "<"}, {"uf", "UF", "", ">"}} << false
            << Linhas{{"N", "n", "UF"}, {"LÚCIA", "lúcia", "AL"}};
        // Renaming a to b does not make the next row read the renamed column: b still takes the
        // input's b, and "[0.0]" turns "2" into "2.0".
        QTest::newRow("nome desejado igual ao de outra linha nao desvia nada")
            << Linhas{{"a", "b"}, {"1", "2"}} << Linhas{{"a", "b", "", ">"}, {"b", "a", "", "[0.0]"}} << false
            << Linhas{{"b", "a"}, {"1", "2.0"}};
        // A missing trailing cell comes out as an empty string.
        QTest::newRow("registro mais curto que o cabecalho")
            << Linhas{{"a", "b"}, {"1"}} << Linhas{{"b", "b"}, {"a", "a"}} << false << Linhas{{"b", "a"}, {"", "1"}};
    }
    void grade_remodelada()
    {
        QFETCH(Linhas, entrada);
        QFETCH(Linhas, mapeamento);
        QFETCH(bool, semCabecalho);
        QFETCH(Linhas, esperado);
        GridDados grade = gradeDe(entrada);
        // The grid is reshaped in place, so the same object holds the result.
        RemodelarGrade(grade, configDe(mapeamento), semCabecalho, VarianteFormatacao::Constante);
        QCOMPARE(linhasDe(grade), esperado);
    }

    void variante_so_mascara_formata_a_constante()
    {
        GridDados grade = gradeDe({{"a"}, {"x"}});
        RemodelarGrade(grade, configDe({{"[NOVO]", "n", "abc", ">"}}), false, VarianteFormatacao::SomenteMascara);
        QCOMPARE(linhasDe(grade), (Linhas{{"n"}, {"ABC"}}));
    }

    // A mask that cannot work fails when the plan is made, before any record; a value
    // that does not fit its mask fails as the column-by-column run meets it first,
    // whatever order the records went through.
    void falhas_de_mascara()
    {
        const std::vector<std::string> nomes{"a", "b"};
        // The mask is checked from the field names alone, before any record exists.
        QVERIFY_THROWS_EXCEPTION(ErroFormatacao,
                                 PlanoMapeamento(vistas(nomes), configDe({{"a", "a"}, {"b", "b", "", "[0.00]/x"}})));
        // The grid has a header and no records, and the invalid mask still throws.
        GridDados vazia = gradeDe({{"a", "b"}});
        QVERIFY_THROWS_EXCEPTION(ErroFormatacao, RemodelarGrade(vazia, configDe({{"a", "a", "", "[0]/abc"}}), false,
                                                                VarianteFormatacao::Constante));

        // Record 1 fails in b (no date), record 2 in a (no digits): a comes first.
        GridDados grade = gradeDe({{"a", "b"}, {"1", "x"}, {"y", "01/02/2020"}});
        // QFAIL fires only if the reshaping accepts both bad records.
        try {
            RemodelarGrade(grade, configDe({{"a", "a", "", "[0]"}, {"b", "b", "", "dd/mm/yyyy"}}), false,
                           VarianteFormatacao::Constante);
            QFAIL("sem falha");
        } catch (const ErroFormatacao &erro) {
            // The message concerns a, the first column, although record 1 first goes wrong in b.
            // This shows columns are processed one at a time across all records.
            QCOMPARE(erro.mensagem(), QStringLiteral("'' is not a valid floating point value"));
        }
        QCOMPARE(grade.celula(1, 2), QStringLiteral("1")); // the input is left as it was
    }

    // A header of tens of thousands of names resolves in one pass.
    void cabecalho_enorme()
    {
        constexpr int kColunas = 32000;
        // There are 32000 empty names, and each of the 32000 rows {"", "v"} takes the next unnamed
        // column in order.
        const std::vector<std::string> nomes(kColunas);
        Linhas mapeamento(kColunas, QStringList{"", "v"});
        const PlanoMapeamento plano(vistas(nomes), configDe(mapeamento));
        std::vector<std::string> valores;
        for (int i = 0; i < kColunas; ++i)
            valores.push_back(std::to_string(i));
        CelulasPlano celulas;
        // By the order rule, mapping row i takes input column i, so cell i must equal the text of
        // i: cell 123 is "123".
        plano.aplicar(vistas(valores), celulas);
        QCOMPARE(celulas.celulas.size(), std::size_t(kColunas));
        QCOMPARE(celulas.celulas[kColunas - 1], std::string_view("31999"));
        QCOMPARE(celulas.celulas[123], std::string_view("123"));
    }

    // Mapping rows whose field the input lacks, by the name rule; new-field rows in any
    // letter case are not fields.
    void campos_ausentes_data()
    {
        QTest::addColumn<QStringList>("cabecalho");
        QTest::addColumn<QStringList>("originais");
        QTest::addColumn<QStringList>("ausentes");
        // "Nome" and "idade" are found through ASCII case folding, so nothing is reported missing.
        QTest::newRow("todos presentes, caixa ASCII")
            << QStringList{"Nome", "idade"} << QStringList{"nome", "IDADE"} << QStringList{};
        // "Ação" does not match "AÇÃO", because case folding stops at ASCII. "uf" does not match
        // "uf ", because trailing spaces count. An empty name has no empty column to match.
        QTest::newRow("acento, branco final, vazio")
            << QStringList{"AÇÃO", "uf "} << QStringList{"Ação", "uf", "", "uf "} << QStringList{"Ação", "uf", ""};
        // Both marker spellings are skipped, but "[ NOVO]" with a space is taken as a field. "x"
        // is reported once, in first-seen order.
        QTest::newRow("marcadores e repeticoes")
            << QStringList{"a"} << QStringList{"[NOVO]", "[novo]", "x", "a", "x", "[ NOVO]"}
            << QStringList{"x", "[ NOVO]"};
        QTest::newRow("coluna sem nome casa linha vazia")
            << QStringList{"a", ""} << QStringList{"", "a"} << QStringList{};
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
        // The header is followed by one record of "1" in every column.
        const GridDados grade = gradeDe({cabecalho, QStringList(cabecalho.size(), "1")});
        QCOMPARE(CamposAusentes(NomesDaGrade(grade), config), ausentes);
        if (ausentes.isEmpty()) {
            // No check macro wraps this call, so if building the plan throws here, the test fails.
            PlanoMapeamento(NomesDaGrade(grade), config);
        } else {
            QVERIFY_THROWS_EXCEPTION(ErroProcessamento, PlanoMapeamento(NomesDaGrade(grade), config));
            QVERIFY_THROWS_EXCEPTION(ErroProcessamento, VerificarCamposDaEntrada(NomesDaGrade(grade), config));
        }
    }
};

QTEST_APPLESS_MAIN(TestePlanoMapeamento)
#include "teste_plano_mapeamento.moc"
