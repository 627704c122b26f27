// plandora-lote grade end to end: fixtures in, JSON Lines and exit status out.
#include "execucao_lote.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// How a message about a file starts.
QByteArray sobre(const QString &arquivo) { return "plandora-lote: " + arquivo.toUtf8() + ": "; }
}

// Runs the grade command as a separate process on fixtures and piped bytes, and checks the JSON
// Lines output, standard error and exit status of each run.
class TesteGrade : public QObject {
    Q_OBJECT
private slots:
    // Each output row is a JSON array of strings. Quotes inside fields come out escaped, and an
    // empty input line becomes a row of empty strings as wide as the header.
    void arquivos_validos_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("windows-1252, CR LF, aspas e linha vazia")
            << QStringList{"grade", fixture("texto/windows1252_crlf_aspas.csv")}
            << QByteArray("[\"nome\",\"cidade\",\"obs\"]\n[\"Silva; Ana\",\"São Paulo\",\"diz \\\"oi\\\"\"]\n"
                          "[\"Rui\",\"Belém\",\"\"]\n[\"\",\"\",\"\"]\n");
        QTest::newRow("UTF-16 LE com tabulacao")
            << QStringList{"grade", fixture("texto/utf16le_tab.txt")} << QByteArray("[\"a\",\"b\"]\n[\"x\",\"yé\"]\n");
        QTest::newRow("sem quebra final, aspas no ultimo campo")
            << QStringList{"grade", fixture("texto/arquivo_sem_quebra_final.csv")}
            << QByteArray("[\"c1\",\"c2\"]\n[\"sem fim de linha\",\"a \\\"b\\\"\"]\n");
        // The file ends in .txt, but an explicit --formato TEXT must be honoured and give the same
        // rows as detection does.
        QTest::newRow("formato dado vence a extensao")
            << QStringList{"grade", "--formato", "TEXT", fixture("texto/utf16le_tab.txt")}
            << QByteArray("[\"a\",\"b\"]\n[\"x\",\"yé\"]\n");
    }
    void arquivos_validos()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QByteArray, esperado);
        conferirSucesso(argumentos, esperado);
    }

    // Text already in UTF-8 (or ASCII) goes straight from the file to the output; a chosen
    // encoding makes it go through the grid. Both must give these rows.
    void texto_direto_e_pela_grade_data()
    {
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("aspas dobradas e delimitador entre aspas")
            << QByteArray("a,b\n\"x,y\",\"diz \"\"oi\"\"\"\n")
            << QByteArray("[\"a\",\"b\"]\n[\"x,y\",\"diz \\\"oi\\\"\"]\n");
        // The quote opened before "x,y" closes only after the line break, so the field keeps the
        // newline. The text between the closing quote and the next comma is dropped, and the row
        // is padded to the header's three fields.
        QTest::newRow("aspas que fecham na linha seguinte e texto depois das aspas")
            << QByteArray("a,b,c\n\"x,y\n\"ab\"cd,e\n")
            << QByteArray("[\"a\",\"b\",\"c\"]\n[\"x,y\\n\",\"e\",\"\"]\n");
        QTest::newRow("campos de varias linhas com CR LF")
            << QByteArray("a;b\r\n\"1\r\n2\";\"\"\r\n3;\"x\"\"\ny\"\r\n")
            << QByteArray("[\"a\",\"b\"]\n[\"1\\r\\n2\",\"\"]\n[\"3\",\"x\\\"\\ny\"]\n");
        // The trailing comma makes an empty third field. The last line, ",", has only two fields
        // but is padded to three.
        QTest::newRow("delimitador no fim, linha mais larga depois")
            << QByteArray("a,b,\n1,2,3\n,\n")
            << QByteArray("[\"a\",\"b\",\"\"]\n[\"1\",\"2\",\"3\"]\n[\"\",\"\",\"\"]\n");
        QTest::newRow("barra, controles, tabulacao sem ser delimitador")
            << QByteArray("a;b\n\\x\x01\b\f;\t\x7f\"\n")
            << QByteArray("[\"a\",\"b\"]\n[\"\\\\x\\u0001\\b\\f\",\"\\t\x7f\\\"\"]\n");
        // The byte order mark is consumed and does not appear in the first field.
        QTest::newRow("UTF-8 com marca") << QByteArray("\xEF\xBB\xBFnome,cidade\nJo\xC3\xA3o,Bel\xC3\xA9m\n")
                                         << QByteArray("[\"nome\",\"cidade\"]\n[\"Jo\xC3\xA3o\",\"Bel\xC3\xA9m\"]\n");
        // The empty line gives a row of empty fields, and a lone CR also ends a row. The last
        // line, which has no line break, is still emitted.
        QTest::newRow("CR LF, CR sozinho e linha vazia")
            << QByteArray("a,b\r\n\r\nc\rd,e")
            << QByteArray("[\"a\",\"b\"]\n[\"\",\"\"]\n[\"c\",\"\"]\n[\"d\",\"e\"]\n");
        QTest::newRow("tabulacao vertical vira quebra")
            << QByteArray("a,b\n\"x\vy\",z\v\n") << QByteArray("[\"a\",\"b\"]\n[\"x\\r\\ny\",\"z\\r\\n\"]\n");
        // With no delimiter found, each line is one field; the doubled quote inside the quoted
        // field collapses to one.
        QTest::newRow("sem delimitador") << QByteArray("abc\n\"q\"\"r\"\n") << QByteArray("[\"abc\"]\n[\"q\\\"r\"]\n");
        // A single line break gives a row with no fields: an empty array.
        QTest::newRow("so uma quebra") << QByteArray("\n") << QByteArray("[]\n");
    }
    // Each row goes through standard input ("-") twice: once as detected, and once with
    // --codificacao UTF-8. Both runs must give an empty standard error, status 0 and the same
    // output.
    void texto_direto_e_pela_grade()
    {
        QFETCH(QByteArray, entrada);
        QFETCH(QByteArray, esperado);
        for (const QStringList &comando :
             {QStringList{"grade", "-"}, QStringList{"--codificacao", "UTF-8", "grade", "-"}}) {
            const Execucao e = executar(comando, {}, {}, entrada);
            QCOMPARE(e.erro, QByteArray());
            QCOMPARE(e.status, 0);
            QCOMPARE(e.saida, esperado);
        }
    }

    // A full disk is a failure, whichever way the rows go.
    void saida_cheia()
    {
        // /dev/full makes every write to standard output fail. Both the direct path and the grid
        // path must report status 1 with the same message, not a partial success.
        for (const QStringList &comando :
             {QStringList{"grade", "-"}, QStringList{"--codificacao", "UTF-8", "grade", "-"}}) {
            const Execucao e = executar(comando, {}, "/dev/full", "a,b\n1,2\n");
            QCOMPARE(e.status, 1);
            QCOMPARE(e.erro, QByteArray("plandora-lote: não foi possível escrever a saída.\n"));
        }
    }

    // A file of many blocks: the rows keep their order and are all as wide as the widest
    // line, the last one; a grid the load refuses is refused the same way.
    void texto_grande_direto()
    {
        QTemporaryDir pasta;
        QByteArray texto;
        for (int i = 0; i < 700000; ++i)
            texto += QByteArray::number(i) + ",\"v " + QByteArray::number(i % 97) + "\"\n";
        // This final line has four fields, so every earlier row must be padded to four fields
        // after it is read.
        texto += "fim,a,b,c\n";
        QFile arquivo(pasta.filePath("grande.csv"));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(texto);
        arquivo.close();
        const QString direto = pasta.filePath("direto.jsonl"), pelaGrade = pasta.filePath("grade.jsonl");
        QCOMPARE(executar({"grade", arquivo.fileName()}, {}, direto).status, 0);
        QCOMPARE(executar({"--codificacao", "UTF-8", "grade", arquivo.fileName()}, {}, pelaGrade).status, 0);
        QFile a(direto), b(pelaGrade);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray saida = a.readAll();
        QVERIFY(saida == b.readAll());
        QVERIFY(saida.startsWith("[\"0\",\"v 0\",\"\",\"\"]\n[\"1\",\"v 1\",\"\",\"\"]\n"));
        QVERIFY(saida.contains("\n[\"699999\",\"v 47\",\"\",\"\"]\n[\"fim\",\"a\",\"b\",\"c\"]\n"));
        // 700000 generated rows plus the "fim" row give 700001 line breaks.
        QCOMPARE(saida.count('\n'), 700001);

        // One line ten thousand fields wide among many narrow ones.
        QByteArray largo(300000 * 2, '\n');
        // 600000 bytes of '\n' with every even index set to 'a' make 300000 lines that read "a".
        for (int i = 0; i < largo.size(); i += 2)
            largo[i] = 'a';
        // After the header and the 300000 narrow lines comes one line of 10000 commas and "b",
        // which is 10001 fields. The refusal must leave standard output empty, so no rows may have
        // been written before the check.
        largo = "a,b\n" + largo + QByteArray(10000, ',') + "b\n";
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(largo);
        arquivo.close();
        const Execucao e = executar({"grade", arquivo.fileName()});
        QCOMPARE(e.status, 1);
        QCOMPARE(e.saida, QByteArray());
        // The prefix "A linha 300" only pins the start of the reported line number; QVERIFY2
        // prints the actual message if it fails.
        QVERIFY2(e.erro.startsWith(sobre(arquivo.fileName()) + "A linha 300") && e.erro.contains("grande demais"),
                 e.erro.constData());
    }

    // --codificacao decodes every text file so, instead of detecting.
    void codificacao_escolhida_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("saida"); // standard output, or a piece of the error
        // Forcing Windows-1252 maps each UTF-8 byte to its own character, so a two-byte character
        // comes back as two characters, each re-encoded as UTF-8.
        QTest::newRow("UTF-8 lido como Windows-1252")
            << QStringList{"--codificacao", "Windows-1252"} << QByteArray("a\nS\xC3\xA3o\n") << 0
            << QByteArray("[\"a\"]\n[\"S\xC3\x83\xC2\xA3o\"]\n");
        // The explicit length 6 is needed because the literal holds NUL bytes, and the char*
        // constructor alone would stop at the first one.
        QTest::newRow("UTF-16 sem marca") << QStringList{"--codificacao", "utf-16"} << QByteArray("a\0\n\0b\0", 6) << 0
                                          << QByteArray("[\"a\"]\n[\"b\"]\n");
        QTest::newRow("Automatica detecta")
            << QStringList{"--codificacao", "Automática"} << QByteArray("a\nS\xC3\xA3o\n") << 0
            << QByteArray("[\"a\"]\n[\"S\xC3\xA3o\"]\n");
        // Under Automática, bytes that are not valid UTF-8 are decoded with the code page, and a
        // trailing backslash in a field is escaped in the JSON.
        QTest::newRow("Automatica: bytes que nao sao UTF-8 vem da pagina de codigo")
            << QStringList{"--codificacao", "Automática"} << QByteArray("a,b\n\xff,\xe9\\\n") << 0
            << QByteArray("[\"a\",\"b\"]\n[\"\xC3\xBF\",\"\xC3\xA9\\\\\"]\n");
        // Forcing UTF-8 on bytes that are not valid UTF-8 fails with status 1, and the error names
        // the encoding.
        QTest::newRow("UTF-8 recusa o 1252")
            << QStringList{"--codificacao", "UTF-8"} << QByteArray("a\nJo\xE3o\n") << 1 << QByteArray("UTF-8");
        QTest::newRow("nome desconhecido")
            << QStringList{"--codificacao", "EBCDIC"} << QByteArray("a\n") << 2 << QByteArray("EBCDIC");
        QTest::newRow("sem valor") << QStringList{"--codificacao"} << QByteArray() << 2 << QByteArray("--codificacao");
    }
    void codificacao_escolhida()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(QByteArray, entrada);
        QFETCH(int, status);
        QFETCH(QByteArray, saida);
        // The "sem valor" row has only "--codificacao"; appending "grade -" would make "grade" its
        // value, so the option is passed alone to leave it valueless.
        const QStringList comando = opcoes.size() == 1 ? opcoes : opcoes + QStringList{"grade", "-"};
        const Execucao e = executar(comando, {}, {}, entrada);
        QCOMPARE(e.status, status);
        // A non-zero status compares a substring of standard error, because the column holds only
        // a piece of the message.
        if (status == 0)
            QCOMPARE(e.saida, saida);
        else
            QVERIFY2(e.erro.contains(saida), e.erro.constData());
    }

    void planilhas_excel()
    {
        // LC_ALL is set so that the dates and weekday names in the first row come out in
        // Portuguese.
        const QStringList ptBR{"LC_ALL=pt_BR.UTF-8"};
        Execucao e = executar({"grade", fixture("xls/xlwt_1904.xls")}, ptBR);
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida.left(e.saida.indexOf('\n')),
                 QByteArray("[\"01/01/1904 00:00\",\"sexta-feira 1 janeiro 1904\",\"0\"]"));
        // An encrypted workbook fails with status 1, and the error starts with the file's name.
        e = executar({"grade", "--formato", "EXCEL", fixture("xls/criptografada.xls")}, ptBR);
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith(sobre(fixture("xls/criptografada.xls"))));
        // .xlsx by its extension and by its bytes whatever the name; a hostile package refused.
        e = executar({"grade", fixture("xlsx/feita_a_mao.xlsx")}, ptBR);
        QCOMPARE(e.status, 0);
        QCOMPARE(
            e.saida.left(e.saida.indexOf('\n')),
            QByteArray("[\"simples\",\"negrito e normal\",\"漢字\",\"quebra\\r\\n com escape e _x0041_ literal\"]"));
        QTemporaryDir pasta;
        // The copy keeps the .xlsx bytes under a .xls name; identical output shows that the
        // content, not the extension, picks the reader.
        QVERIFY(QFile::copy(fixture("xlsx/feita_a_mao.xlsx"), pasta.filePath("nome_antigo.xls")));
        QCOMPARE(executar({"grade", pasta.filePath("nome_antigo.xls")}, ptBR).saida, e.saida);
        e = executar({"grade", fixture("xlsx/hostis/entidades.xlsx")}, ptBR);
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith(sobre(fixture("xlsx/hostis/entidades.xlsx")) + "A pasta de trabalho foi recusada"));
        // Forcing EXCEL on a text file fails, and the message mentions the .txt file.
        e = executar({"grade", "--formato", "EXCEL", fixture("texto/utf16le_tab.txt")}, ptBR);
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.contains(".txt"));
    }

    void arquivos_xml()
    {
        // Loading succeeds with status 0 even though two records are skipped; the skips are
        // counted on standard error, not on standard output.
        Execucao e = executar({"grade", fixture("xml/clientes.xml")});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida,
                 QByteArray("[\"nome\",\"cidade\"]\n[\"Ana\",\"Rio\"]\n[\"Rui\",\"\"]\n[\"Recife\",\"Eva\"]\n"));
        QCOMPARE(e.erro, sobre(fixture("xml/clientes.xml")) + QByteArray("2 registros do arquivo XML não foram carregados: 1 com mais campos que o primeiro "
                                    "registro, 1 com elementos ou mais de um nó dentro de um campo.\n"));

        e = executar({"grade", fixture("xml/entidade_externa.xml")});
        QCOMPARE(e.status, 1);
        // The refusal must happen before any output, and the text MARCA-SECRETA must not appear in
        // the error.
        QVERIFY(e.erro.startsWith(sobre(fixture("xml/entidade_externa.xml")) + "O arquivo XML declara a entidade externa"));
        QVERIFY(!e.erro.contains("MARCA-SECRETA"));
        QCOMPARE(e.saida, QByteArray());

        e = executar({"grade", "--formato", "XML", fixture("texto/utf16le_tab.txt")});
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith(sobre(fixture("texto/utf16le_tab.txt"))));
    }

    void sql_e_json()
    {
        QTemporaryDir documentos;
        // PLANDORA_DOCUMENTOS points at an empty temporary folder, so anything the run wrote there
        // would show up in the check below.
        const QStringList ambiente{"PLANDORA_DOCUMENTOS=" + documentos.path()};
        Execucao e = executar({"grade", fixture("sql/clientes.sql")}, ambiente);
        QCOMPARE(e.erro, QByteArray());
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida, QByteArray("[\"id\",\"nome\",\"cidade\"]\n[\"1\",\"'Ana'\",\"'Rio'\"]\n"
                                     "[\"2\",\"'Rui'\",\"'Belo Horizonte'\"]\n[\"3\",\"'Eva'\",\"0\"]\n"));
        // The staging file "abc.csv" is the window's: the command line leaves the documents
        // folder alone.
        QCOMPARE(QDir(documentos.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        QFile consulta(documentos.filePath("consulta.sql"));
        consulta.open(QIODevice::WriteOnly);
        consulta.write("select 1;");
        consulta.close();
        // A file holding only "select 1;" is refused as not valid SQL, with nothing on standard
        // output.
        e = executar({"grade", consulta.fileName()}, ambiente);
        QCOMPARE(e.status, 1);
        QCOMPARE(e.saida, QByteArray());
        QVERIFY(e.erro.startsWith(sobre(consulta.fileName()) + "O arquivo que foi carregado não parece um arquivo SQL válido."));

        e = executar({"grade", fixture("json/clientes.json")});
        QCOMPARE(e.status, 0);
        // A nested object is kept as its JSON text in one field, and records missing a key get
        // empty fields.
        QCOMPARE(e.saida, QByteArray("[\"id\",\"nome\",\"ativo\",\"endereco\"]\n"
                                     "[\"1\",\"Ana\",\"True\",\"{\\\"cidade\\\":\\\"Rio\\\",\\\"uf\\\":\\\"RJ\\\"}\"]\n"
                                     "[\"2\",\"Rui\",\"\",\"\"]\n[\"3.50\",\"Eva\",\"\",\"\"]\n"));
        // The run still succeeds, but standard error reports something about the "tags" key.
        QVERIFY(e.erro.contains("tags"));

        e = executar({"grade", "--formato", "JSON", fixture("sql/clientes.sql")});
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith(sobre(fixture("sql/clientes.sql")) + "JSON inválido: "));
        QVERIFY(e.erro.contains("(linha 1, coluna 1)"));
    }

    void erros_de_arquivo()
    {
        QTemporaryDir pasta;
        QFile vazio(pasta.filePath("vazio.csv"));
        vazio.open(QIODevice::WriteOnly);
        vazio.close();
        // An empty file is an error (status 1) with this exact message and no output.
        Execucao e = executar({"grade", vazio.fileName()});
        QCOMPARE(e.status, 1);
        QCOMPARE(e.erro, sobre(vazio.fileName()) + "File is empty\n");
        QCOMPARE(e.saida, QByteArray());

        // A folder and a missing file must also fail with status 1, and each error message must
        // name the path.
        e = executar({"grade", pasta.path()});
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith(sobre(pasta.path())));

        e = executar({"grade", pasta.filePath("nao-existe.json")});
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith(sobre(pasta.filePath("nao-existe.json"))));
    }

    void linha_unica_enorme_e_binario()
    {
        QTemporaryDir pasta;
        QFile linha(pasta.filePath("linha.txt"));
        linha.open(QIODevice::WriteOnly);
        linha.write(QByteArray(50 * 1024 * 1024, 'x'));
        linha.close();
        const QString saida = pasta.filePath("saida.jsonl");
        Execucao e = executar({"grade", linha.fileName()}, {}, saida);
        QCOMPARE(e.status, 0);
        // A 50 MiB run of 'x' with no line break is a single one-field row. The output adds ["
        // before it and "] plus a line break after it: 2 + 2 + 1 = 5 bytes, since 'x' needs no
        // escaping.
        QCOMPARE(QFileInfo(saida).size(), 50 * 1024 * 1024 + 5);

        QFile binario(pasta.filePath("binario.dat"));
        binario.open(QIODevice::WriteOnly);
        QByteArray bytes;
        for (int i = 0; i < 300000; ++i)
            bytes.append(char((qint64(i) * 7919) % 256));
        binario.write(bytes);
        binario.close();
        // Arbitrary bytes must still load as text and produce some rows, not fail.
        e = executar({"grade", binario.fileName()});
        QCOMPARE(e.status, 0);
        QVERIFY(!e.saida.isEmpty());
    }

    void argumentos_errados_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QByteArray>("motivo");
        QTest::newRow("sem arquivo") << QStringList{"grade"} << QByteArray("falta o ARQUIVO");
        QTest::newRow("formato desconhecido")
            << QStringList{"grade", "--formato", "PDF", "x.csv"} << QByteArray("formato desconhecido: PDF");
        QTest::newRow("formato sem valor")
            << QStringList{"grade", "x.csv", "--formato"} << QByteArray("--formato precisa de um valor");
        QTest::newRow("dois arquivos") << QStringList{"grade", "a.csv", "b.csv"}
                                       << QByteArray("argumento a mais: b.csv");
    }
    // The reason, the command's synopsis and where its help is: three lines, nothing more.
    void argumentos_errados()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QByteArray, motivo);
        // Usage errors always give status 2 and nothing on standard output.
        const Execucao e = executar(argumentos);
        QCOMPARE(e.status, 2);
        QCOMPARE(e.saida, QByteArray());
        // Whatever the reason, the synopsis printed is that of the grade command.
        QCOMPARE(e.erro, "plandora-lote: " + motivo
                             + "\nuso: plandora-lote grade ARQUIVO [--formato F] [--registro CAMINHO [--levar CAMINHO,...]]\n"
                               "Use plandora-lote grade --help.\n");
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating a QCoreApplication.
QTEST_APPLESS_MAIN(TesteGrade)
#include "teste_grade.moc"
