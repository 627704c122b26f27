/*
 * Checks loading nested XML and JSON as flat records. RegistrosAninhados names the path whose
 * elements become grid rows and the paths whose values are carried into each of those rows.
 * CarregarGradeEntrada or CarregarRegistrosAninhados flattens each record into columns named by
 * paths relative to the record, numbering repeated children and naming carried columns by their
 * full path. Row 1 holds the column names, and the helpers read the grid back from row 1 and
 * column 1 as pipe-joined strings. arquivo writes each inline document under a fresh name in one
 * temporary folder.
 */
#include "../apoio.h"
#include "entrada/erro_entrada.h"
#include "entrada/registros_aninhados.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The cells of the columns named, from row 1 (the names) on, joined by "|"; a name the
// grid lacks gives "?".
QStringList colunas(const GridDados &grade, const QStringList &nomes)
{
    // When two columns carry the same name, the last one wins; -1 marks a name the grid lacks.
    QList<int> indices;
    for (const QString &nome : nomes) {
        int achada = -1;
        for (int c = 1; c < grade.columnCount(); ++c)
            if (grade.celula(c, 1) == nome)
                achada = c;
        indices << achada;
    }
    QStringList linhas;
    // Starting at row 1 makes the first string the names themselves, matching the first expected
    // entry.
    for (int r = 1; r < grade.rowCount(); ++r) {
        QStringList celulas;
        for (int c : indices)
            celulas << (c < 0 ? QStringLiteral("?") : grade.celula(c, r));
        linhas << celulas.join('|');
    }
    return linhas;
}

QStringList nomes(const GridDados &grade)
{
    QStringList lista;
    for (int c = 1; c < grade.columnCount(); ++c)
        lista << grade.celula(c, 1);
    return lista;
}

// n invoices in one enviNFe; the second has no customer.
QByteArray duasNotasNoLote()
{
    // idLote sits above both invoices, so it reaches all three items. The first invoice's customer
    // must not reach the second invoice's item C.
    return "<enviNFe xmlns='http://www.portalfiscal.inf.br/nfe'><idLote>7</idLote>"
           "<NFe><infNFe Id='NFe1'><ide><nNF>1</nNF></ide><dest><xNome>Ana</xNome></dest>"
           "<det nItem='1'><prod><xProd>A</xProd></prod></det><det nItem='2'><prod><xProd>B</xProd></prod></det>"
           "</infNFe></NFe>"
           "<NFe><infNFe Id='NFe2'><ide><nNF>2</nNF></ide><det nItem='1'><prod><xProd>C</xProd></prod></det>"
           "</infNFe></NFe></enviNFe>";
}

// One record r/i with n children d holding 1..n. For example, n = 2 gives
// <r><i><d>1</d><d>2</d></i></r>.
QByteArray repetidos(int n)
{
    QByteArray texto = "<r><i>";
    for (int k = 0; k < n; ++k)
        texto += "<d>" + QByteArray::number(k + 1) + "</d>";
    return texto + "</i></r>";
}

} // namespace

class TesteRegistrosAninhados : public QObject {
    Q_OBJECT
    QTemporaryDir pasta;

    // The static counter gives every call a new name (a1.xml, a2.json, …), so documents from
    // different rows never overwrite each other. They live until the test object and its folder go
    // away.
    QString arquivo(const QByteArray &conteudo, const char *extensao)
    {
        static int n = 0;
        return gravarArquivo(pasta.filePath(QStringLiteral("a%1.%2").arg(++n).arg(QLatin1String(extensao))),
                             conteudo);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Each case: a fixture ("xml/...") or a document, its record path and carried paths,
    // the columns looked at, and what they hold from the names' row on.
    void registros_data()
    {
        // levar holds carried paths from the document root. vistas holds column names to read
        // back: relative to the record, or the full path for carried values.
        QTest::addColumn<QString>("fixtura");
        QTest::addColumn<QByteArray>("documento");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QStringList>("levar");
        QTest::addColumn<QStringList>("vistas");
        QTest::addColumn<QStringList>("esperado");

        const QString nNF = QStringLiteral("NFe/infNFe/ide/nNF");
        // Attributes become columns prefixed with @, nested elements become slash paths, and
        // carried values repeat on every item.
        QTest::newRow("NF-e: items, attribute, nested tax, carried number, issuer and key")
            << "xml/nfe_dois_itens.xml" << QByteArray() << "NFe/infNFe/det"
            << QStringList{nNF, "NFe/infNFe/emit/CNPJ", "NFe/infNFe/@Id"}
            << QStringList{nNF, "NFe/infNFe/emit/CNPJ", "NFe/infNFe/@Id", "@nItem", "prod/xProd", "prod/vProd",
                           "imposto/ICMS/ICMSSN102/CSOSN"}
            << QStringList{nNF + "|NFe/infNFe/emit/CNPJ|NFe/infNFe/@Id|@nItem|prod/xProd|prod/vProd|"
                                 "imposto/ICMS/ICMSSN102/CSOSN",
                           "1234|12345678000199|NFe352401123456780001955001000001234100001234|1|Parafuso sextavado "
                           "10mm|38.00|102",
                           "1234|12345678000199|NFe352401123456780001955001000001234100001234|2|Arruela lisa 3/8\"|"
                           "120.00|102"};
        // A column seen in any record exists for all of them. Item 3 has its CSOSN under ICMSSN202
        // only, so its ICMSSN102 cell is empty.
        QTest::newRow("NF-e of fifty items: a record lacking a column gets an empty cell")
            << "xml/nfe_cinquenta_itens.xml" << QByteArray() << "NFe/infNFe/det" << QStringList()
            << QStringList{"@nItem", "imposto/ICMS/ICMSSN102/CSOSN", "imposto/ICMS/ICMSSN202/CSOSN"}
            << QStringList{"@nItem|imposto/ICMS/ICMSSN102/CSOSN|imposto/ICMS/ICMSSN202/CSOSN", "1|102|", "2|102|",
                           "3||202"};
        // Repeated children get 1-based indices in brackets, and a child that occurs once (fat)
        // gets none. The unindexed dup/nDup is no column, so it reads "?".
        QTest::newRow("repeated children become numbered columns")
            << "xml/nfe_dois_itens.xml" << QByteArray() << "NFe/infNFe/cobr" << QStringList()
            << QStringList{"fat/nFat", "dup[1]/nDup", "dup[3]/vDup", "dup/nDup"}
            << QStringList{"fat/nFat|dup[1]/nDup|dup[3]/vDup|?", "1234|001|52.67|?"};
        QTest::newRow("NFC-e with comments, its customer carried; CDATA in a record")
            << "xml/nfce_comentarios.xml" << QByteArray() << "NFe/infNFe/det"
            << QStringList{"NFe/infNFe/dest/xNome"} << QStringList{"NFe/infNFe/dest/xNome", "@nItem", "prod/cProd"}
            << QStringList{"NFe/infNFe/dest/xNome|@nItem|prod/cProd", "Maria da Silva|1|P0001",
                           "Maria da Silva|2|P0002", "Maria da Silva|3|P0003"};
        // The signature lies outside the record path, so it adds no row.
        QTest::newRow("procNFe wrapper; the signature is no record")
            << "xml/procnfe.xml" << QByteArray() << "nfeProc/NFe/infNFe/det" << QStringList{"nfeProc/NFe/infNFe/ide/nNF"}
            << QStringList{"nfeProc/NFe/infNFe/ide/nNF", "prod/xProd"}
            << QStringList{"nfeProc/NFe/infNFe/ide/nNF|prod/xProd", "900|Parafuso sextavado 10mm"};
        // When the first invoice closes, its carried customer is cleared. Item C therefore gets an
        // empty customer, while idLote, above both invoices, stays 7.
        QTest::newRow("a carried value ends with the invoice that holds it")
            << QString() << duasNotasNoLote() << "enviNFe/NFe/infNFe/det"
            << QStringList{"enviNFe/NFe/infNFe/dest/xNome", "enviNFe/idLote"}
            << QStringList{"enviNFe/NFe/infNFe/dest/xNome", "enviNFe/idLote", "prod/xProd"}
            << QStringList{"enviNFe/NFe/infNFe/dest/xNome|enviNFe/idLote|prod/xProd", "Ana|7|A", "Ana|7|B", "|7|C"};
        // Namespace prefixes are dropped from element and attribute names, so paths and columns
        // use local names only.
        QTest::newRow("prefixed names are matched by their local name")
            << QString() << QByteArray("<n:lista xmlns:n='urn:x'><n:item n:id='1'><n:v>a</n:v></n:item></n:lista>")
            << "lista/item" << QStringList() << QStringList{"@id", "v"} << QStringList{"@id|v", "1|a"};
        // Text split by a comment joins into one value with entities decoded. White space alone
        // between elements gives no value (x is empty), but white space inside text is kept
        // exactly.
        QTest::newRow("text around a comment is one value; white space between elements none")
            << QString() << QByteArray("<r><i>a &amp; b<!-- c --> c<x>\n  </x></i><i>  d  </i></r>") << "r/i"
            << QStringList() << QStringList{"i", "x"} << QStringList{"i|x", "a & b c|", "  d  |"};
        // Nested objects become slash paths. An array of values joins into one cell with ", ", and
        // an array of objects gets indexed columns. null and empty arrays give empty cells, true
        // shows as True, and 3.50 keeps its text. A key holding an object (endereco) gets no
        // column of its own, hence "?".
        QTest::newRow("JSON API answer: nested objects, arrays of values and of objects, null, missing keys")
            << QString()
            << QByteArray(R"({"pagina": 1, "resultados": [
                {"id": 1, "nome": "Ana", "endereco": {"cidade": "São Paulo", "uf": "SP"}, "tags": ["a","b"]},
                {"id": 2, "nome": null, "endereco": {"cidade": "Rio"}, "tags": [], "ativo": true,
                 "contatos": [{"tipo": "email"}, {"tipo": "fone", "valor": "1"}]},
                {"id": 3.50, "endereco": null}]})")
            << "resultados" << QStringList{"pagina"}
            << QStringList{"pagina", "id", "nome", "endereco/cidade", "endereco/uf", "tags", "ativo",
                           "contatos[1]/tipo", "contatos[2]/valor", "endereco"}
            << QStringList{"pagina|id|nome|endereco/cidade|endereco/uf|tags|ativo|contatos[1]/tipo|contatos[2]/valor|?",
                           "1|1|Ana|São Paulo|SP|a, b||||?", "1|2||Rio|||True|email|1|?", "1|3.50||||||||?"};
        // The path "/" takes the root array's elements as records. In the second object, the
        // nested array of values joins as "1, 2".
        QTest::newRow("JSON: the document's own array, and an array of values as records")
            << QString() << QByteArray(R"([{"a": 1}, {"a": 2, "b": {"c": [1, 2]}}])") << "/" << QStringList()
            << QStringList{"a", "b/c"} << QStringList{"a|b/c", "1|", "2|1, 2"};
        QTest::newRow("JSON: plain values as records take the name of their path")
            << QString() << QByteArray(R"({"tags": ["x", "y"]})") << "tags" << QStringList() << QStringList{"tags"}
            << QStringList{"tags", "x", "y"};
        // numero is cleared when its note object closes, so the second note's item gets an empty
        // number.
        QTest::newRow("JSON: a carried value ends with the object it shares with the record's path")
            << QString()
            << QByteArray(R"({"notas": [{"numero": 1, "itens": [{"sku": "a"}, {"sku": "b"}]}, {"itens": [{"sku": "c"}]}]})")
            << "notas/itens" << QStringList{"notas/numero"} << QStringList{"notas/numero", "sku"}
            << QStringList{"notas/numero|sku", "1|a", "1|b", "|c"};
    }

    void registros()
    {
        QFETCH(QString, fixtura);
        QFETCH(QByteArray, documento);
        QFETCH(QString, registro);
        QFETCH(QStringList, levar);
        QFETCH(QStringList, vistas);
        QFETCH(QStringList, esperado);
        // Inline documents opening with { or [ are saved as .json, and all others as .xml.
        const bool json = documento.startsWith('{') || documento.startsWith('[');
        const QString caminho = fixtura.isEmpty() ? arquivo(documento, json ? "json" : "xml") : fixture(fixtura);
        GridDados grade;
        const ResultadoCarga carga = CarregarGradeEntrada(grade, caminho, json ? FormatoEntrada::Json : FormatoEntrada::Xml,
                                                          RegistrosAninhados{registro, levar});
        // No row expects warnings. The warning for too many repetitions is checked in
        // repeticoesAlemDoLimite.
        QCOMPARE(carga.avisos, QStringList());
        const QStringList linhas = colunas(grade, vistas);
        // Only as many rows as are listed are compared, so fixtures with more records still pass.
        QCOMPARE(linhas.mid(0, esperado.size()), esperado);
        // The check compares grid cells (1,0) and (1,1).
        QCOMPARE(grade.celula(1, 0), grade.celula(1, 1)); // row 0 names the fields too
    }

    void cinquentaItensEmOrdem()
    {
        GridDados grade;
        CarregarGradeEntrada(grade, fixture("xml/nfe_cinquenta_itens.xml"), FormatoEntrada::Xml,
                             RegistrosAninhados{"NFe/infNFe/det", {}});
        // 52 rows are row 0, the names' row and fifty records.
        QCOMPARE(grade.rowCount(), 52);
        QCOMPARE(colunas(grade, {"@nItem"}).last(), QStringLiteral("50"));
        // The whole invoice as one record: an item per numbered group, in document order.
        CarregarGradeEntrada(grade, fixture("xml/nfe_cinquenta_itens.xml"), FormatoEntrada::Xml,
                             RegistrosAninhados{"NFe/infNFe", {}});
        QCOMPARE(grade.rowCount(), 3);
        const QStringList lista = nomes(grade);
        // Columns follow document order: all of item 1's columns come before item 2's.
        QVERIFY(lista.indexOf("det[2]/@nItem") > lista.indexOf("det[1]/prod/xProd"));
        // The last row holds the 50th det and the 12th dup. "012" shows the text keeps its leading
        // zeros.
        QCOMPARE(colunas(grade, {"det[50]/@nItem", "cobr/dup[12]/nDup"}).last(), QStringLiteral("50|012"));
        QVERIFY(lista.indexOf("cobr/dup[12]/nDup") > lista.indexOf("det[50]/@nItem"));
    }

    void repeticoesAlemDoLimite()
    {
        GridDados grade;
        // Five children more than the limit are written. Only the first kMaximoRepeticoesAninhadas
        // become columns, which the warning states as 100, and one warning counts the five
        // dropped.
        const ResultadoCarga carga =
            CarregarGradeEntrada(grade, arquivo(repetidos(kMaximoRepeticoesAninhadas + 5), "xml"),
                                 FormatoEntrada::Xml, RegistrosAninhados{"r/i", {}});
        // The count is one column per kept repetition plus column 0.
        QCOMPARE(grade.columnCount(), kMaximoRepeticoesAninhadas + 1);
        QCOMPARE(colunas(grade, {"d[100]"}).last(), QStringLiteral("100"));
        QCOMPARE(carga.avisos, QStringList{"Dentro de um registro, um elemento repetido dá no máximo 100 colunas "
                                           "numeradas; 5 repetições além dessas foram deixadas de fora."});
    }

    void variosArquivosComNome()
    {
        const QString a = arquivo(R"({"r": [{"v": 1}]})", "json");
        const QString b = arquivo(R"({"r": [{"v": 2}, {"w": 3}]})", "json");
        GridDados grade;
        // The third field set to true adds an arquivo column naming each record's source file.
        // Records from both files share one set of columns, so b's second record leaves v empty.
        CarregarRegistrosAninhados(grade, {a, b}, FormatoEntrada::Json, RegistrosAninhados{"r", {}, true});
        const QString nomeA = QFileInfo(a).fileName(), nomeB = QFileInfo(b).fileName();
        QCOMPARE(colunas(grade, {"arquivo", "v", "w"}),
                 (QStringList{"arquivo|v|w", nomeA + "|1|", nomeB + "|2|", nomeB + "||3"}));
    }

    // Refusals name what is wrong and leave the grid as it was.
    void recusas_data()
    {
        QTest::addColumn<QByteArray>("documento");
        QTest::addColumn<QString>("extensao");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QStringList>("levar");
        QTest::addColumn<QString>("mensagem");

        QTest::newRow("record path nowhere")
            << QByteArray("<a><b/></a>") << "xml" << "a/c" << QStringList()
            << "O caminho de registro \"a/c\" não ocorre no arquivo.";
        // A path must match from the root; a matching tail under another root does not count.
        QTest::newRow("record path below another root")
            << QByteArray("<a><b/></a>") << "xml" << "x/b" << QStringList()
            << "O caminho de registro \"x/b\" não ocorre no arquivo.";
        QTest::newRow("JSON record path nowhere")
            << QByteArray(R"({"a": [1]})") << "json" << "b" << QStringList()
            << "O caminho de registro \"b\" não ocorre no arquivo.";
        QTest::newRow("carried path nowhere")
            << QByteArray("<a><b>1</b></a>") << "xml" << "a/b" << QStringList{"a/c"}
            << "O caminho \"a/c\", levado para cada registro, não ocorre no arquivo.";
        // An empty expected message means any ErroEntrada will do, and its text goes unchecked.
        QTest::newRow("not well formed")
            << QByteArray("<a><b>1</a>") << "xml" << "a/b" << QStringList() << "";
        QTest::newRow("JSON syntax error")
            << QByteArray(R"({"a": [1,]})") << "json" << "a" << QStringList() << "";
        // Each of the kMaximoColunasAninhadas + 1 steps adds two differently named children, so
        // one record holds more distinct names than the limit allows.
        QByteArray largo = "<r><i>";
        for (int k = 0; k <= kMaximoColunasAninhadas; ++k)
            largo += "<c" + QByteArray::number(k) + "/>" + "<c" + QByteArray::number(k) + "x>1</c"
                     + QByteArray::number(k) + "x>";
        QTest::newRow("more than 16,384 columns")
            << largo + "</i></r>" << "xml" << "r/i" << QStringList()
            << "Os registros de \"r/i\" dariam mais de 16.384 colunas, mais do que a grade comporta. Escolha como "
               "registro um caminho mais interno.";
    }

    void recusas()
    {
        QFETCH(QByteArray, documento);
        QFETCH(QString, extensao);
        QFETCH(QString, registro);
        QFETCH(QStringList, levar);
        QFETCH(QString, mensagem);
        GridDados grade;
        // The grid is pre-filled with a marker at (1,2), so the final check proves the refused
        // load left the grid as it was.
        grade.setColumnCount(2);
        grade.setRowCount(3);
        grade.setCelula(1, 2, QStringLiteral("antes"));
        const QString caminho = arquivo(documento, extensao.toLatin1().constData());
        try {
            // FormatoPorExtensao picks XML or JSON from the .xml or .json name given by arquivo.
            CarregarGradeEntrada(grade, caminho, FormatoPorExtensao(caminho), RegistrosAninhados{registro, levar});
            QFAIL("no refusal");
        } catch (const ErroEntrada &erro) {
            if (!mensagem.isEmpty())
                QCOMPARE(erro.mensagem(), mensagem);
        }
        QCOMPARE(grade.celula(1, 2), QStringLiteral("antes"));
    }

    // A default RegistrosAninhados, with an empty record path, must give the same grid and
    // warnings as the plain load.
    void semRegistroNadaMuda()
    {
        GridDados plana, vazia;
        const QString caminho = fixture("xml/clientes.xml");
        const ResultadoCarga a = CarregarGradeEntrada(plana, caminho, FormatoEntrada::Xml);
        const ResultadoCarga b = CarregarGradeEntrada(vazia, caminho, FormatoEntrada::Xml, RegistrosAninhados{});
        QCOMPARE(b.avisos, a.avisos);
        // Both grids are read by the plain grid's names, so a column missing from vazia would show
        // "?".
        QCOMPARE(colunas(vazia, nomes(plana)), colunas(plana, nomes(plana)));
    }

    void caminhos()
    {
        // Steps split on "/" are trimmed, and empty ones are dropped. A path of only "/" has no
        // steps.
        QCOMPARE(PassosDoCaminho(" /NFe/ infNFe//det/ "), (QStringList{"NFe", "infNFe", "det"}));
        QCOMPARE(PassosDoCaminho("/"), QStringList());
        // Carried paths split on commas are trimmed, and empty entries and a bare "/" are dropped.
        QCOMPARE(CaminhosLevados("a/b, c ,,/"), (QStringList{"a/b", "c"}));
    }
};

QTEST_GUILESS_MAIN(TesteRegistrosAninhados)
#include "teste_registros_aninhados.moc"
