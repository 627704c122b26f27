/*
 * Drives the SQL reader through Qt Test. Single VALUES lists and column lists go through the
 * converters directly, and whole scripts are written to a temporary file and loaded into a grid.
 * The working CSV is checked in a temporary documents folder. initTestCase points the documents
 * environment variable at that folder before any test runs, and init deletes the CSV before each
 * test, so a test that checks whether the CSV exists sees only what it wrote itself. Grids keep
 * row 0 and column 0 apart from the data, so N output lines of F fields fill an N + 1 by F + 1
 * grid.
 */
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "entrada/leitor_sql.h"
#include "grade_teste.h"
#include "../apoio.h"

#include <QTemporaryDir>
#include <QTest>

// documentos receives the working CSV and pasta holds the script under test; QTemporaryDir deletes
// both when the test object is destroyed.
class TesteLeitorSql : public QObject {
    Q_OBJECT
    QTemporaryDir documentos;
    QTemporaryDir pasta;

    // Every call overwrites the same script.sql, so a path returned earlier now holds the newest
    // script; each caller loads the file straight after writing it.
    QString gravar(const QByteArray &bytes) { return gravarArquivo(pasta.filePath("script.sql"), bytes); }
    // Where GravarArquivoTrabalhoSql is expected to write, given the variable set in initTestCase.
    QString staging() const { return documentos.filePath("abc.csv"); }

private slots:
    // Set once before all tests; arquivo_de_trabalho_que_nao_se_grava changes it and then sets it
    // back to this value.
    void initTestCase() { qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8()); }
    void init() { QFile::remove(staging()); }

    // Each row pairs one parenthesised VALUES list with its expected CSV line. A field holding a
    // comma, a blank, a double quote or a line break is wrapped in double quotes, with inner
    // double quotes doubled. Other fields keep their single quotes as written. For example, 'Belo
    // Horizonte' holds a blank and becomes "'Belo Horizonte'", while 'Rui' stays 'Rui'.
    void lista_de_valores_data()
    {
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<QByteArray>("linha");
        QTest::newRow("ultimo citado fica")
            << QByteArray("(2, 'Rui', 'Belo Horizonte')") << QByteArray("2,'Rui',\"'Belo Horizonte'\"");
        QTest::newRow("ultimo sem aspas fica como esta") << QByteArray("(3, 'Eva', 0)") << QByteArray("3,'Eva',0");
        QTest::newRow("numero em outra posicao fica") << QByteArray("(42, 'x')") << QByteArray("42,'x'");
        QTest::newRow("ponto e virgula final e NULL no fim") << QByteArray("(1, NULL);") << QByteArray("1,NULL");
        QTest::newRow("virgula dentro das aspas") << QByteArray("(1, 'Rio, RJ')") << QByteArray("1,\"'Rio, RJ'\"");
        QTest::newRow("texto vazio") << QByteArray("('', 5)") << QByteArray("'',5");
        // The letter before the opening quote is kept but moved inside it, so N'Ana' gives 'NAna'.
        QTest::newRow("prefixo antes das aspas") << QByteArray("(N'Ana', 1)") << QByteArray("'NAna',1");
        QTest::newRow("aspas duplicadas sao uma aspa")
            << QByteArray("(1, 'O''Brien', 'x')") << QByteArray("1,'O'Brien','x'");
        // A quote with no partner in the last value is dropped and the value is closed in quotes,
        // so x'y gives 'xy'.
        QTest::newRow("aspa sem par no ultimo valor") << QByteArray("(1, x'y)") << QByteArray("1,'xy'");
        QTest::newRow("branco antes do parentese") << QByteArray("(1, 'a' )") << QByteArray("1,'a'");
        QTest::newRow("branco antes da virgula apos aspas") << QByteArray("('a' , 'b')") << QByteArray("'a','b'");
        // Only blanks next to a closing quote or parenthesis are dropped; the blank after an
        // unquoted 1 stays, and that blank forces double quotes.
        QTest::newRow("branco no fim de valor sem aspas") << QByteArray("(1 , 2)") << QByteArray("\"1 \",2");
        QTest::newRow("aspas duplas dobradas")
            << QByteArray("('diz \"oi\"', 1)") << QByteArray("\"'diz \"\"oi\"\"'\",1");
        QTest::newRow("quebra de linha fica no campo")
            << QByteArray("('a\r\nb',\n 1)") << QByteArray("\"'a\r\nb'\",1");
        // An empty list gives an empty line, not one empty field.
        QTest::newRow("lista vazia") << QByteArray("()") << QByteArray();
        // Without the MySQL flag a backslash is an ordinary character, so the one before the
        // closing quote does not escape it.
        QTest::newRow("barra invertida comum fora do dialeto MySQL")
            << QByteArray("('C:\\temp\\', 2)") << QByteArray("'C:\\temp\\',2");
    }
    void lista_de_valores()
    {
        QFETCH(QByteArray, lista);
        QFETCH(QByteArray, linha);
        QCOMPARE(QByteArray::fromStdString(ConverterValoresSql(lista.toStdString())), linha);
    }

    // Backslash escapes inside quotes, as MySQL writes them.
    void lista_de_valores_mysql_data()
    {
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<QByteArray>("linha");
        // With the flag set, a backslash escapes a quote, a backslash, n, t, r, 0 and a double
        // quote, and doubled quotes still count as one quote.
        QTest::newRow("aspa escapada") << QByteArray("(1,'O\\'Brien','x')") << QByteArray("1,'O'Brien','x'");
        QTest::newRow("barra escapada antes da aspa final")
            << QByteArray("('a\\\\',2)") << QByteArray("'a\\',2");
        QTest::newRow("aspas duplas, quebra e tabulacao")
            << QByteArray("('diz \\\"oi\\\"\\n\\tx')") << QByteArray("\"'diz \"\"oi\"\"\n\tx'\"");
        // The expected line holds a NUL, so its length, 14, is passed explicitly; without the
        // length, the QByteArray would stop at the NUL.
        QTest::newRow("retorno e NUL") << QByteArray("('a\\rb\\0c',NULL)") << QByteArray("\"'a\rb\0c'\",NULL", 14);
        QTest::newRow("aspas dobradas tambem valem") << QByteArray("('a''b')") << QByteArray("'a'b'");
    }
    void lista_de_valores_mysql()
    {
        QFETCH(QByteArray, lista);
        QFETCH(QByteArray, linha);
        QCOMPARE(QByteArray::fromStdString(ConverterValoresSql(lista.toStdString(), true)), linha);
    }

    // Column lists lose blanks and line breaks next to commas and at the ends of lines, but other
    // blanks at either end stay, and so do backticks: ' id , nome ' gives ' id,nome '.
    void lista_de_colunas_data()
    {
        QTest::addColumn<QByteArray>("colunas");
        QTest::addColumn<QByteArray>("linha");
        QTest::newRow("brancos junto as virgulas saem")
            << QByteArray("id, nome, cidade") << QByteArray("id,nome,cidade");
        QTest::newRow("brancos das pontas ficam") << QByteArray(" id , nome ") << QByteArray(" id,nome ");
        QTest::newRow("crases ficam") << QByteArray("`id`, `nome`") << QByteArray("`id`,`nome`");
        QTest::newRow("em varias linhas") << QByteArray("\n  id,\r\n  nome\n") << QByteArray("id,nome");
    }
    void lista_de_colunas()
    {
        QFETCH(QByteArray, colunas);
        QFETCH(QByteArray, linha);
        QCOMPARE(QByteArray::fromStdString(ConverterColunasSql(colunas.toStdString())), linha);
    }

    // Each script is compared as the grid that conteudo reports. The column list comes first, then
    // one line per record. Blank lines before and between statements become empty lines of their
    // own.
    void scripts_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<Linhas>("esperado");
        QTest::newRow("uma instrucao por linha, a primeira tambem e registro")
            << QByteArray("insert into t (id, nome) values (1, 'Ana');\ninsert into t (id, nome) values (2, 'Rui');\n")
            << Linhas{{"id", "nome"}, {"1", "'Ana'"}, {"2", "'Rui'"}};
        QTest::newRow("linhas em branco entre instrucoes e antes da primeira")
            << QByteArray("\n \ninsert into t (a) values (1);\n\ninsert into t (a) values (2);")
            << Linhas{{""}, {" "}, {"a"}, {"1"}, {""}, {"2"}};
        QTest::newRow("sem ponto e virgula")
            << QByteArray("INSERT INTO t (a, b) VALUES (1, 2)\nINSERT INTO t (a, b) VALUES (3, 4)")
            << Linhas{{"a", "b"}, {"1", "2"}, {"3", "4"}};
        // A leading minus in the first value stays part of the number in every record.
        QTest::newRow("primeiro valor negativo nao faz do hifen o delimitador")
            << QByteArray("insert into t (a) values (-1);\ninsert into t (a) values (-2);")
            << Linhas{{"a"}, {"-1"}, {"-2"}};
        QTest::newRow("varias linhas por instrucao")
            << QByteArray("insert into t (a, b)\nvalues\n  (1, 'x'),\n  (2, 'y');")
            << Linhas{{"a", "b"}, {"1", "'x'"}, {"2", "'y'"}};
        // With neither a column list nor a CREATE TABLE, the names are coluna1, coluna2 and so on,
        // one per value.
        QTest::newRow("sem lista de colunas nem CREATE TABLE")
            << QByteArray("INSERT INTO t VALUES (1,'a'),(2,'b');")
            << Linhas{{"coluna1", "coluna2"}, {"1", "'a'"}, {"2", "'b'"}};
        // Names come from the CREATE TABLE whose name matches the INSERT's table, here "T" for t.
        // The earlier table outra is passed over, and PRIMARY KEY, the size (10, 2) and the
        // CONSTRAINT entry add no columns.
        QTest::newRow("sem lista de colunas, nomes do CREATE TABLE")
            << QByteArray("CREATE TABLE outra (x int);\nCREATE TABLE IF NOT EXISTS \"T\" (id integer PRIMARY KEY, "
                          "\"nome\" varchar(10, 2), CONSTRAINT u UNIQUE (nome));\nINSERT INTO t VALUES (1,'a');\n"
                          "INSERT INTO t VALUES (2,'b');")
            << Linhas{{"id", "nome"}, {"1", "'a'"}, {"2", "'b'"}};
        // A schema prefix on the CREATE TABLE does not stop it from matching a bare table name in
        // the INSERT.
        QTest::newRow("CREATE TABLE com esquema e INSERT sem ele")
            << QByteArray("CREATE TABLE public.t (\n    id integer,\n    v text\n);\nINSERT INTO t VALUES (1, NULL);")
            << Linhas{{"id", "v"}, {"1", "NULL"}};
        QTest::newRow("nome de tabela com aspas que nao fecham")
            << QByteArray("CREATE TABLE \"t (id int);\nINSERT INTO \"t VALUES (1);") << Linhas{{"id"}, {"1"}};
        // One INSERT lists several records. An escaped quote, a semicolon or parentheses inside a
        // string end neither the value nor the statement, and KEY entries add no column.
        QTest::newRow("dialeto MySQL: barras e varias linhas por instrucao")
            << QByteArray("CREATE TABLE `t` (`id` int, `n` text, KEY `k` (`n`));\n"
                          "INSERT INTO `t` VALUES (1,'O\\'Brien; (x)'),(2,'a\\\\'),(3,'z');")
            << Linhas{{"id", "n"}, {"1", "'O'Brien; (x)'"}, {"2", "'a\\'"}, {"3", "'z'"}};
        QTest::newRow("fora do dialeto MySQL a barra e comum")
            << QByteArray("insert into t (a) values ('a\\');\ninsert into t (a) values ('b');")
            << Linhas{{"a"}, {"'a\\'"}, {"'b'"}};
        QTest::newRow("aspas duplas em varios valores")
            << QByteArray("insert into t (a, b, c, d) values ('1\"', '2\"', '3\"', '4\"');")
            << Linhas{{"a", "b", "c", "d"}, {"'1\"'", "'2\"'", "'3\"'", "'4\"'"}};
        QTest::newRow("ponto e virgula e values dentro de aspas")
            << QByteArray("insert into t (a) values ('x; values (9)');") << Linhas{{"a"}, {"'x; values (9)'"}};
    }
    void scripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(Linhas, esperado);
        GridDados grade;
        // Every row must load as valid and produce no warnings.
        const ResultadoSql r = TratarArquivoSQLEntrada(grade, gravar(script));
        QVERIFY(r.valido);
        QCOMPARE(r.avisos, QStringList());
        QCOMPARE(conteudo(grade), esperado);
    }

    void exemplo_e_arquivo_de_trabalho()
    {
        GridDados grade;
        const ResultadoSql r = TratarArquivoSQLEntrada(grade, fixture("sql/clientes.sql"));
        QVERIFY(r.valido);
        // Three records plus the column list fill rows 1–4 and columns 1–3; row 0 and column 0 are
        // extra, hence 5 by 4.
        QCOMPARE(grade.rowCount(), 5);
        QCOMPARE(grade.columnCount(), 4);
        QCOMPARE(conteudo(grade), (Linhas{{"id", "nome", "cidade"},
                                          {"1", "'Ana'", "'Rio'"},
                                          {"2", "'Rui'", "'Belo Horizonte'"},
                                          {"3", "'Eva'", "0"}}));
        // Row 0 holds a label for each column rather than data.
        QCOMPARE(grade.celula(3, 0), QString("C"));
        // Reading writes nothing; the staging file is written when asked for.
        QVERIFY(!QFile::exists(staging()));
        // The CSV comes from the result alone and is written only by this call. Its lines end in
        // CRLF, and the value with a blank is wrapped in double quotes.
        GravarArquivoTrabalhoSql(r);
        QCOMPARE(lerArquivo(staging()), QByteArray("id,nome,cidade\r\n1,'Ana','Rio'\r\n2,'Rui',\"'Belo Horizonte'\"\r\n"
                                                   "3,'Eva',0\r\n"));
        // The result keeps the script text as it was read.
        QVERIFY(r.script.texto().starts_with("insert into clientes"));
    }

    void despejo_com_comentarios_e_outras_instrucoes()
    {
        GridDados grade;
        // Comments and statements other than INSERT leave no line, and a value spanning two lines
        // stays in one cell.
        const ResultadoSql r = TratarArquivoSQLEntrada(grade, fixture("sql/dump_varias_linhas.sql"));
        QVERIFY(r.valido);
        QCOMPARE(conteudo(grade), (Linhas{{"id", "nome", "obs"},
                                          {"1", "'O'Brien'", "'duas\nlinhas'"},
                                          {"2", "'Ana; Maria'", "NULL"},
                                          {"3", "'x'", "-1"},
                                          {"4", "'Rui'", "'fim'"}}));
    }

    void arquivo_de_trabalho_na_codificacao_do_script_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QByteArray>("inicio");
        // The CSV is written in the script's encoding: with the byte-order mark for the UTF-16
        // script, and without one for the Windows-1252 script.
        QTest::newRow("UTF-16 LE com marca")
            << fixture("sql/utf16le_bom.sql") << QByteArray("\xFF\xFEn\0o\0m\0e\0", 10);
        QTest::newRow("windows-1252 sem marca")
            << fixture("sql/windows1252.sql") << QByteArray("nome,cidade\r\n'Zo\xEB'");
    }
    void arquivo_de_trabalho_na_codificacao_do_script()
    {
        QFETCH(QString, arquivo);
        QFETCH(QByteArray, inicio);
        GridDados grade;
        const ResultadoSql r = TratarArquivoSQLEntrada(grade, arquivo);
        QVERIFY(r.valido);
        GravarArquivoTrabalhoSql(r);
        QVERIFY(lerArquivo(staging()).startsWith(inicio));
        QCOMPARE(conteudo(grade), (Linhas{{"nome", "cidade"}, {"'Zoë'", "'São Paulo'"}, {"'Ñandú'", "'Belém'"}}));
        // Reading the CSV back as text must give the same content in either encoding.
        const TextoArquivo relido = LerArquivoTexto(staging());
        QCOMPARE(relido.paraQString(), QString("nome,cidade\r\n'Zoë',\"'São Paulo'\"\r\n'Ñandú','Belém'\r\n"));
    }

    void sem_insert_into_nada_muda_data()
    {
        // No INSERT INTO outside a comment: only SELECTs, one inside a -- comment, or an empty
        // file.
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("so selects") << QByteArray("select * from t;\nselect 1;\n");
        QTest::newRow("insert into so em comentario") << QByteArray("-- insert into t (a) values (1);\nselect 1;");
        QTest::newRow("arquivo vazio") << QByteArray();
    }
    void sem_insert_into_nada_muda()
    {
        QFETCH(QByteArray, script);
        GridDados grade;
        // A grid with content beforehand shows that a refused script leaves it untouched and
        // writes no CSV.
        grade.setRowCount(3);
        grade.setColumnCount(2);
        grade.setCelula(1, 1, "antes");
        QVERIFY(!TratarArquivoSQLEntrada(grade, gravar(script)).valido);
        QCOMPARE(grade.celula(1, 1), QString("antes"));
        QCOMPARE(grade.rowCount(), 3);
        QVERIFY(!QFile::exists(staging()));
        // A match is found in capitals inside other text, but not when the two words are two
        // blanks apart.
        QVERIFY(ContemInsertInto("x INSERT INTO y"));
        QVERIFY(!ContemInsertInto("insert  into"));
    }

    void aspas_sem_fechamento_nao_engolem_o_resto()
    {
        GridDados grade;
        // An unclosed quote stays within its own statement: statements 2 and 4 are still read and
        // reported together in one warning, and statement 3 keeps its own cells.
        const ResultadoSql r = TratarArquivoSQLEntrada(
            grade, gravar("insert into t (a, b) values (1, 'ok');\ninsert into t (a, b) values (2, 'O'Brien');\n"
                          "insert into t (a, b) values (3, 'fim');\ninsert into t (a, b) values (4, 'sem fim);"));
        QVERIFY(r.valido);
        QCOMPARE(r.avisos.size(), 1);
        QVERIFY(r.avisos[0].contains("linhas 2, 4"));
        // Row 0, the column list and four records make 6 rows; the third record sits in row 4.
        QCOMPARE(grade.rowCount(), 6);
        QCOMPARE(grade.celula(1, 4), QString("3"));
        QCOMPARE(grade.celula(2, 4), QString("'fim'"));

        // A single unclosed statement is named by the line it starts on and is said to have been
        // read.
        const ResultadoSql uma = TratarArquivoSQLEntrada(grade, gravar("insert into t (a) values (1);\n"
                                                                       "insert into t (a) values ('sem fim);"));
        QCOMPARE(uma.avisos.size(), 1);
        QVERIFY2(uma.avisos[0].contains("na instrução SQL que começa na linha 2: ela foi lida"),
                 qPrintable(uma.avisos[0]));
    }

    void entradas_hostis()
    {
        GridDados grade;
        // A value of 10 MB in one cell.
        const QByteArray grande(10 * 1024 * 1024, 'x');
        QVERIFY(TratarArquivoSQLEntrada(grade, gravar("insert into t (a) values ('" + grande + "');")).valido);
        // Row 1 holds the column name, so the value is in row 2, stored with its two quotes; hence
        // its size is the size plus 2.
        QCOMPARE(grade.celulaUtf8(1, 2).size(), std::size_t(grande.size() + 2));
        // Bytes that are no text at all, around the words the check looks for.
        QByteArray lixo = "insert into (";
        for (int i = 0; i < 200000; ++i)
            lixo.append(char((i * 7919) % 256));
        // The result is not checked; the call only has to return.
        TratarArquivoSQLEntrada(grade, gravar(lixo));
        // Unbalanced parentheses and quotes, a comment never closed: a grid or the
        // message, never a hang.
        QVERIFY(!TratarArquivoSQLEntrada(grade, gravar("insert into t (a values ((((1;")).valido);
        for (const QByteArray &script :
             {QByteArray("insert into t (a) values ("), QByteArray("insert into t (a) values (1) /* sem fim"),
              QByteArray("insert into t (a) values ")})
            QVERIFY2(TratarArquivoSQLEntrada(grade, gravar(script)).valido, script.constData());
    }

    void arquivo_de_trabalho_que_nao_se_grava()
    {
        GridDados grade;
        const ResultadoSql r = TratarArquivoSQLEntrada(grade, fixture("sql/clientes.sql"));
        // The variable is read when the CSV is written, so pointing it at a missing folder after
        // the read makes the write throw an ErroEntrada that names the file.
        qputenv("PLANDORA_DOCUMENTOS", pasta.filePath("nao-existe").toUtf8());
        try {
            GravarArquivoTrabalhoSql(r);
            QFAIL("gravou numa pasta que nao existe");
        } catch (const ErroEntrada &erro) {
            QVERIFY(erro.mensagem().contains("abc.csv"));
        }
        // Restore the folder for the tests that follow.
        qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8());
    }

    void pelo_formato_de_entrada()
    {
        GridDados grade;
        // FormatoEntrada::Sql leads to the same reader; the cell in column 2, row 3 is the second
        // record's name.
        ResultadoCarga r = CarregarGradeEntrada(grade, fixture("sql/clientes.sql"), FormatoEntrada::Sql);
        QVERIFY(r.gradePreenchida);
        QCOMPARE(grade.celula(2, 3), QString("'Rui'"));
        // A script without INSERT INTO fills nothing, returns a fixed warning and leaves the
        // previous grid as it was.
        r = CarregarGradeEntrada(grade, gravar("select 1;"), FormatoEntrada::Sql);
        QVERIFY(!r.gradePreenchida);
        QCOMPARE(r.avisos, QStringList{"O arquivo que foi carregado não parece um arquivo SQL válido. Não existem "
                                       "instruções \"insert into...\""});
        QCOMPARE(grade.celula(2, 3), QString("'Rui'"));
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TesteLeitorSql)
#include "teste_leitor_sql.moc"
