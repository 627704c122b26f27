/*
 * Tests the JSON reader: CopiaJsonParaGrid fills a GridDados from decoded text, and ArvoreJson
 * builds labels for a tree view. Grid row 0 and column 0 hold the margins; row 1 holds the field
 * names, and each later row holds one record. The tests check how columns are chosen, which
 * warnings are returned, and how invalid input is reported as an ErroEntrada giving a
 * character-based line and column. Other tests check that the grid is reset after a failure, that
 * deep nesting and very large values are handled, and that CarregarGradeEntrada reads a file and
 * handles its byte-order mark.
 */
#include "entrada/arvore_json.h"
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "entrada/leitor_json.h"
#include "grade_teste.h"
#include "../apoio.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Decodes the raw bytes the way a file's text would be, before the reader sees them.
TextoArquivo texto(const QByteArray &json) { return DecodificarTexto(json.toStdString()); }

// The texts of an item's children.
QStringList textosFilhos(const ArvoreJson &arvore, const ArvoreJson::No &no)
{
    QStringList textos;
    const auto filhos = arvore.filhos(no);
    for (std::size_t i = 0; i < filhos.size(); ++i)
        textos << QString::fromStdString(arvore.textoFilho(filhos[i], i));
    return textos;
}

QByteArray aninhado(int niveis, const QByteArray &abre, const QByteArray &meio, const QByteArray &fecha)
{
    // For example, aninhado(3, "[", "", "]") gives "[[[]]]".
    return abre.repeated(niveis) + meio + fecha.repeated(niveis);
}

const QString kSemRegistros = QStringLiteral("O arquivo JSON não contém registros.");
} // namespace

class TesteLeitorJson : public QObject {
    Q_OBJECT
private slots:
    void exemplo_celula_por_celula_e_arvore()
    {
        const TextoArquivo arquivo = LerArquivoTexto(fixture("json/clientes.json"));
        GridDados grade;
        const QStringList avisos = CopiaJsonParaGrid(grade, arquivo);
        // Five rows are the margin row, the header row and three records. Five columns are the
        // margin column and four fields.
        QCOMPARE(grade.rowCount(), 5);
        QCOMPARE(grade.columnCount(), 5);
        // Columns come from the first element only. Missing fields stay empty, numbers keep their
        // written form ("3.50"), true becomes "True", and a nested object is copied as compact
        // JSON.
        QCOMPARE(conteudo(grade), (Linhas{{"id", "nome", "ativo", "endereco"},
                                          {"1", "Ana", "True", "{\"cidade\":\"Rio\",\"uf\":\"RJ\"}"},
                                          {"2", "Rui", "", ""},
                                          {"3.50", "Eva", "", ""}}));
        // The celula arguments are column then row: the margin row repeats the field name, and the
        // margin column holds the row number.
        QCOMPARE(grade.celula(4, 0), QString("endereco"));
        QCOMPARE(grade.celula(0, 4), QString("4"));
        QCOMPARE(avisos.size(), 1);
        // The single warning names "tags", a field of the second record that the first element
        // lacks.
        QVERIFY(avisos[0].endsWith(": tags."));

        const ArvoreJson arvore(arquivo);
        QCOMPARE(QString::fromStdString(arvore.textoDocumento()), QString("[] (3)"));
        // Each label gives the index, the kind of container and its child count.
        QCOMPARE(textosFilhos(arvore, arvore.raiz()), (QStringList{"[0]  {} (4)", "[1]  {} (3)", "[2]  {} (3)"}));
        const auto elementos = arvore.filhos(arvore.raiz());
        QCOMPARE(textosFilhos(arvore, elementos[0]),
                 (QStringList{"id : 1", "nome : \"Ana\"", "ativo : true", "endereco :  {} (2)"}));
        QCOMPARE(textosFilhos(arvore, elementos[1])[2], QString("tags :  [] (2)"));
        QCOMPARE(textosFilhos(arvore, arvore.filhos(elementos[1])[2]), (QStringList{"[0] \"a\"", "[1] \"b\""}));
        // Only containers group children; a scalar member such as id does not.
        QVERIFY(arvore.agrupa(elementos[0]));
        QVERIFY(!arvore.agrupa(arvore.filhos(elementos[0])[0]));
    }

    void regras_da_tabela_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Linhas>("esperado");
        QTest::addColumn<int>("avisos");
        QTest::newRow("objeto na raiz e um registro") << QByteArray("{\"a\": 1, \"b\": \"x\", \"c\": false}")
                                                      << Linhas{{"a", "b", "c"}, {"1", "x", "False"}} << 0;
        // With no object members, the column is named after the first element's JSON type.
        QTest::newRow("vetor de textos") << QByteArray("[\"x\", \"y\"]") << Linhas{{"JSONString"}, {"x"}, {"y"}} << 0;
        // Only the first element fixes the column; later elements of any type are kept, and null
        // becomes an empty cell.
        QTest::newRow("vetor de numeros, qualquer elemento e valor")
            << QByteArray("[1.50, 1e3, -0, \"t\", {\"k\":[1]}, null]")
            << Linhas{{"JSONNumber"}, {"1.50"}, {"1e3"}, {"-0"}, {"t"}, {"{\"k\":[1]}"}, {""}} << 0;
        QTest::newRow("vetor de vetores")
            << QByteArray("[[1, \"a\"], []]") << Linhas{{"JSONArray"}, {"[1,\"a\"]"}, {"[]"}} << 0;
        QTest::newRow("true, false e null no primeiro elemento")
            << QByteArray("[true]") << Linhas{{"JSONTrue"}, {"True"}} << 0;
        // The column keeps the first element's spelling, "Nome". Its value there is "a"; in the
        // second record it is "d", the member spelled exactly like the column. The other spelling
        // brings one warning.
        QTest::newRow("nomes que diferem so na caixa sao um campo")
            << QByteArray("[{\"Nome\": \"a\", \"nome\": \"b\"}, {\"nome\": \"c\", \"Nome\": \"d\"}]")
            << Linhas{{"Nome"}, {"a"}, {"d"}} << 1;
        QTest::newRow("membro repetido: vale o primeiro")
            << QByteArray("{\"a\": 1, \"a\": 2}") << Linhas{{"a"}, {"1"}} << 1;
        // A non-object element still takes a row, left empty, and brings a warning.
        QTest::newRow("elemento que nao e objeto fica vazio")
            << QByteArray("[{\"a\": 1}, 7, {\"a\": 2}]") << Linhas{{"a"}, {"1"}, {""}, {"2"}} << 1;
        // The lone high surrogate followed by x becomes U+FFFD, while the valid pair becomes one
        // emoji.
        QTest::newRow("escapes resolvidos") << QByteArray("[{\"t\": \"\\u00e9\\\"\\\\\\/\\n\\ud83d\\ude00\\ud800x\"}]")
                                            << Linhas{{"t"}, {QString::fromUtf8("é\"\\/\n😀\uFFFDx")}} << 0;
        // Nested values keep their escapes and number text exactly as written, including 1.0; only
        // the whitespace is dropped.
        QTest::newRow("texto aninhado em JSON valido")
            << QByteArray("[{\"v\": {\"p\": \"C:\\\\dir\", \"q\": \"a\\\"b\\nc\\u0001\", \"n\": 1.0}}]")
            << Linhas{{"v"}, {"{\"p\":\"C:\\\\dir\",\"q\":\"a\\\"b\\nc\\u0001\",\"n\":1.0}"}} << 0;
        QTest::newRow("nomes com ponto e colchetes") << QByteArray("{\"a.b\": 1, \"c[0]\": 2, \"d'e\": 3}")
                                                     << Linhas{{"a.b", "c[0]", "d'e"}, {"1", "2", "3"}} << 0;
        QTest::newRow("texto longo inteiro")
            << QByteArray("[\"" + QByteArray(300, 'z') + "\"]") << Linhas{{"JSONString"}, {QString(300, 'z')}} << 0;
        QTest::newRow("vetor vazio") << QByteArray(" [ ] ") << Linhas{{}} << 1;
        QTest::newRow("objeto vazio") << QByteArray("{}") << Linhas{{}} << 1;
        QTest::newRow("valor sozinho na raiz") << QByteArray("\"abc\"\r\n") << Linhas{{}} << 1;
        // An empty first element gives no columns: one warning for that and one for there being no
        // records.
        QTest::newRow("primeiro elemento vazio") << QByteArray("[{}, {\"a\": 1}]") << Linhas{{}} << 2;
    }
    void regras_da_tabela()
    {
        QFETCH(QByteArray, json);
        QFETCH(Linhas, esperado);
        QFETCH(int, avisos);
        GridDados grade;
        const QStringList ditos = CopiaJsonParaGrid(grade, texto(json));
        QCOMPARE(conteudo(grade), esperado);
        QCOMPARE(ditos.size(), avisos);
        // A single empty header row is how an empty result looks, and only then must the
        // no-records message appear.
        const bool vazio = esperado.size() == 1 && esperado[0].isEmpty();
        QCOMPARE(ditos.contains(kSemRegistros), vazio);
        if (vazio) {
            QCOMPARE(grade.columnCount(), 1);
            QCOMPARE(grade.rowCount(), 2);
        }
    }

    void json_invalido_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("onde");
        QTest::newRow("virgula antes do fecho") << QByteArray("{\"a\": 1,}") << "linha 1, coluna 9";
        QTest::newRow("falta virgula") << QByteArray("[1\n  2]") << "linha 2, coluna 3";
        QTest::newRow("falta dois pontos") << QByteArray("{\"a\" 1}") << "linha 1, coluna 6";
        QTest::newRow("zero a esquerda") << QByteArray("[01]") << "linha 1, coluna 2";
        QTest::newRow("texto sem fecho") << QByteArray("[\"abc") << "linha 1, coluna 2";
        QTest::newRow("escape invalido") << QByteArray("[\"a\\x\"]") << "linha 1, coluna 4";
        QTest::newRow("texto depois do fim") << QByteArray("[1] x") << "linha 1, coluna 5";
        // CR LF counts as one break. The second line, " {\"nome\":", has nine characters, so the
        // error sits at column 10, at the end of the input.
        QTest::newRow("truncado") << QByteArray("[{\"nome\": \"Ana\"},\r\n {\"nome\":") << "linha 2, coluna 10";
        QTest::newRow("fechos trocados") << QByteArray("[1}") << "linha 1, coluna 3";
        // Only whitespace: the error points one past its last character.
        QTest::newRow("vazio") << QByteArray("  ") << "linha 1, coluna 3";
        QTest::newRow("palavra desconhecida") << QByteArray("[nul]") << "linha 1, coluna 2";
        // Columns count characters, not bytes: ç and ã are one column each, so x is at column 8
        // rather than 10.
        QTest::newRow("colunas contam caracteres") << QByteArray("[\"ção\" x]") << "linha 1, coluna 8";
        QTest::newRow("UTF-16 sem marca") << QByteArray("[\0001\000]\000", 6) << "linha 1, coluna 2";
        QTest::newRow("erro no fim de um arquivo grande")
            << QByteArray("[" + QByteArray("{\"a\":1},").repeated(5000) + "{\"a\":}]") << "linha 1, coluna 40007";
    }
    void json_invalido()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, onde);
        GridDados grade;
        try {
            CopiaJsonParaGrid(grade, texto(json));
            QFAIL("aceitou JSON invalido");
        } catch (const ErroEntrada &erro) {
            QVERIFY2(erro.mensagem().startsWith("JSON inválido: "), qPrintable(erro.mensagem()));
            QVERIFY2(erro.mensagem().endsWith("(" + onde + ")."), qPrintable(erro.mensagem()));
        }
        // A failed read leaves the grid reset to one column and two rows, with no partial records.
        QCOMPARE(grade.columnCount(), 1);
        QCOMPARE(grade.rowCount(), 2);
        QCOMPARE(grade.celula(1, 2), QString());
        QVERIFY(ArvoreJson(texto(json)).vazia());
    }

    void aninhamento_profundo()
    {
        constexpr int kNiveis = 100000;
        GridDados grade;
        const QByteArray vetores = aninhado(kNiveis, "[", "", "]");
        QCOMPARE(CopiaJsonParaGrid(grade, texto(vetores)), QStringList());
        QCOMPARE(grade.celula(1, 1), QString("JSONArray"));
        // The single element is the other 99999 levels, serialized as 199998 brackets.
        QCOMPARE(grade.celulaUtf8(1, 2).size(), std::size_t(2 * kNiveis - 2));

        const QByteArray objetos = "[" + aninhado(kNiveis, "{\"a\":", "1", "}") + "]";
        CopiaJsonParaGrid(grade, texto(objetos));
        QCOMPARE(grade.celula(1, 1), QString("a"));
        QCOMPARE(QByteArray::fromStdString(std::string(grade.celulaUtf8(1, 2))),
                 aninhado(kNiveis - 1, "{\"a\":", "1", "}"));

        // Dropping the last bracket must be reported as an error, not read as valid.
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, CopiaJsonParaGrid(grade, texto(vetores.left(vetores.size() - 1))));

        // The tree reads one level at a time.
        const ArvoreJson arvore(texto(vetores));
        QVERIFY(!arvore.vazia());
        ArvoreJson::No no = arvore.raiz();
        // Fifty steps down each show exactly one child, with levels read only as they are opened.
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(no.filhos, uint64_t(1));
            no = arvore.filhos(no).front();
        }
        QCOMPARE(QString::fromStdString(arvore.textoFilho(no, 0)), QString("[0]  []"));
    }

    void valor_enorme()
    {
        const QByteArray grande(20 * 1024 * 1024, 'x');
        GridDados grade;
        CopiaJsonParaGrid(grade, texto("[{\"t\": \"" + grande + "\", \"n\": 2}]"));
        QCOMPARE(grade.celulaUtf8(1, 2).size(), std::size_t(grande.size()));
        QCOMPARE(grade.celula(2, 2), QString("2"));
        const ArvoreJson arvore(texto("{\"t\": \"" + grande + "\"}"));
        const std::string item = arvore.textoFilho(arvore.filhos(arvore.raiz()).front(), 0);
        // The tree label is cut short and ends with an ellipsis, while the grid cell above keeps
        // all 20 MiB.
        QVERIFY(item.size() < 2 * ArvoreJson::kMaximoExibido);
        QVERIFY(QString::fromStdString(item).endsWith("…"));
    }

    void arvore_de_valor_sozinho_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("item");
        // A lone string at the root is shown unescaped and without its quotes; a number keeps its
        // written form.
        QTest::newRow("texto sem aspas") << QByteArray(" \"a\\\"b\" ") << "a\"b";
        QTest::newRow("numero como escrito") << QByteArray("1.50") << "1.50";
        QTest::newRow("null") << QByteArray("null") << "null";
        QTest::newRow("objeto") << QByteArray("{\"a\": [1, 2]}") << "{} (1)";
    }
    void arvore_de_valor_sozinho()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, item);
        const ArvoreJson arvore(texto(json));
        QCOMPARE(QString::fromStdString(arvore.textoDocumento()), item);
    }

    void pelo_formato_de_entrada()
    {
        QTemporaryDir pasta;
        const auto gravar = [&](const QByteArray &bytes) { return gravarArquivo(pasta.filePath("x.json"), bytes); };
        GridDados grade;
        // The UTF-8 byte-order mark is skipped before parsing, so the cell holds just "é".
        ResultadoCarga r = CarregarGradeEntrada(grade, gravar("\xEF\xBB\xBF[{\"a\": \"é\"}]"), FormatoEntrada::Json);
        QVERIFY(r.gradePreenchida);
        QCOMPARE(r.avisos, QStringList());
        QCOMPARE(grade.celula(1, 2), QString("é"));
        r = CarregarGradeEntrada(grade, gravar("[]"), FormatoEntrada::Json);
        // The load succeeds but reports the no-records warning.
        QCOMPARE(r.avisos, QStringList{kSemRegistros});
        // A byte-order mark of UTF-8 over bytes that are not UTF-8.
        QVERIFY_THROWS_EXCEPTION(ErroEntrada,
                                 CarregarGradeEntrada(grade, gravar("\xEF\xBB\xBF[\"\xE9\"]"), FormatoEntrada::Json));
    }
};

QTEST_APPLESS_MAIN(TesteLeitorJson)
#include "teste_leitor_json.moc"
