// The output lines of text, Excel and SQL output, from a grid and from the mapping table's
// samples (the preview).
#include "processamento/execucao_grade.h"
#include "processamento/gerador_saida.h"
#include "processamento/erro_processamento.h"
#include "processamento/texto_saida.h"
#include "grade_de_teste.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// The input and the mapping table of the worked example: a new column, a renamed one and
// one through a mask.
GridDados gradeExemplo() { return gradeDe({{"idade", "nome"}, {"30", "Ana"}, {"25", "Bruno"}}); }
// The expected lines in the tests below show the three rows at work: the [NOVO] row adds a column
// pais that always holds Brasil, idade comes out renamed as anos, and nome comes out as NOME with
// the ">" mask applied, so Ana becomes ANA and Bruno becomes BRUNO.
TabelaMapeamento configExemplo()
{
    return configDe(
        {{"[NOVO]", "pais", "", "Brasil", "Brasil"}, {"idade", "anos", "30", ""}, {"nome", "NOME", "Ana", ">", "ANA"}});
}
// The lines of a run of grade ("S"), or of the preview of the table's samples ("C").
QStringList gerar(const ParametrosSaida &p, const GridDados &grade, const TabelaMapeamento &config, const QString &modo)
{
    SaidaGerada saida;
    // In mode "C" the test grid is ignored and GradeDaAmostra builds a grid from the table's
    // sample column. No Excel grid is passed, only the text sink, and the header flag is false.
    ExecutarGrade(modo == u"C" ? GradeDaAmostra(config) : grade, config, p, false, {&saida, nullptr});
    QStringList linhas;
    // Each stored line is decoded from UTF-8, so the expected values can be written as ordinary
    // QStrings.
    saida.paraCadaLinha([&linhas](std::string_view l) { linhas << QString::fromUtf8(l.data(), qsizetype(l.size())); });
    return linhas;
}
// Every expected SQL line starts with this head: the table is "clientes" and the output names are
// joined by the "," separator.
const QString kInsert = QStringLiteral("INSERT INTO clientes (pais,anos,NOME) VALUES (");
} // namespace

// Checks the lines built for text, Excel and SQL output, the quoting of single values, the
// one-pass writer into file bytes against the two-step path, output held in blocks, and the
// preview tree.
class TesteGeradorSaida : public QObject {
    Q_OBJECT
private slots:
    // The rows pin down these rules: Excel writes the same lines as text. SQL never writes a
    // header line, even when incluirCampos is set. Mode "C" gives a single record, built from the
    // samples. JSON writes nothing.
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
        QTest::newRow("SQL S com campos: os nomes nunca viram valores")
            << "SQL"
            << "S" << true << QStringList{kInsert + "'Brasil','30','ANA');", kInsert + "'Brasil','25','BRUNO');"};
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
        // The braces fill ParametrosSaida in this order: separator, delimiter, format, table name,
        // include-fields. The format code in each row is turned into the enum and dereferenced
        // directly.
        const ParametrosSaida p{",", "'", *FormatoSaidaDoCodigo(formato), "clientes", incluirCampos};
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
        // The two ends hold different quote kinds, so nothing is stripped. With no delimiter, the
        // inner double quote triggers RFC 4180 quoting: the value is enclosed in double quotes and
        // the inner one is doubled, giving "'abc""".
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
        // The outer apostrophes come off first, leaving 'abc'. Delimiting it again doubles each
        // inner apostrophe and wraps the result, giving '''abc'''.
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
        // The RFC 4180 quoting only reacts to the separator actually in use. With "|" as the
        // separator, a comma needs no quotes.
        QTest::newRow("virgula com separador |") << "1,5"
                                                 << ""
                                                 << "|"
                                                 << "1,5";
        // When a delimiter is set, that delimiter encloses the value. Double quotes are not added
        // as well.
        QTest::newRow("separador com delimitador fica") << "1,5"
                                                        << "'"
                                                        << ","
                                                        << "'1,5'";
    }
    // In SQL a cell that is exactly NULL (as the SQL reader keeps a NULL) is the keyword;
    // the text 'NULL' and anything like NULL stay values.
    void nulos_em_sql()
    {
        const GridDados grade = gradeDe({{"a", "b", "c", "d"}, {"NULL", "'NULL'", "null", "x"}, {"1", "NULL", "", "NULL"}});
        const TabelaMapeamento config = configDe({{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}});
        for (const bool incluirCampos : {false, true}) {
            const ParametrosSaida p{",", "'", FormatoSaida::Sql, "t", incluirCampos};
            // Only the exact cell NULL becomes the bare keyword. 'NULL' keeps its quoted form as
            // text, lowercase null is a value, and the empty cell becomes ''. The column list is
            // written whether or not incluirCampos is set.
            QCOMPARE(gerar(p, grade, config, "S"),
                     (QStringList{"INSERT INTO t (a,b,c,d) VALUES (NULL,'NULL','null','x');",
                                  "INSERT INTO t (a,b,c,d) VALUES ('1',NULL,'',NULL);"}));
            // The file's own writer, a line at a time, says the same.
            const MontadorLinha montador(p, config);
            const CodificadorAnsi codificador;
            std::string destino, linha;
            // The arguments are: the cells, no header, UTF-8 output, the encoder, the destination,
            // and a scratch line. The call returns whether the line fits. The line it appends ends
            // in CRLF.
            QVERIFY(montador.acrescentarAoArquivo({"NULL", "'NULL'", "null", "x"}, false, true, codificador, destino,
                                                  linha));
            QCOMPARE(QByteArray::fromStdString(destino),
                     QByteArray("INSERT INTO t (a,b,c,d) VALUES (NULL,'NULL','null','x');\r\n"));
        }
        // Text output keeps it as a value.
        QCOMPARE(gerar({",", "'", FormatoSaida::Texto, "", false}, grade, config, "S").first(),
                 QString("'NULL','NULL','null','x'"));
    }

    void valores()
    {
        QFETCH(QString, celula);
        QFETCH(QString, delimitador);
        QFETCH(QString, separador);
        QFETCH(QString, esperado);
        const GridDados grade = gradeDe({{"c", "d"}, {celula, "x"}});
        const TabelaMapeamento config = configDe({{"c", "c"}, {"d", "d"}});
        // The second column, "x", frames the expectation: after the cell under test comes the
        // separator, then x wrapped in the delimiter.
        const QString x = delimitador + "x" + delimitador;
        QCOMPARE(gerar({separador, delimitador, FormatoSaida::Texto, "", false}, grade, config, "S"),
                 QStringList{esperado + separador + x});
    }

    void nomes_com_separador_entre_aspas_no_texto_mas_nao_no_sql()
    {
        const GridDados grade = gradeDe({{"a,b", "c"}, {"1", "2"}});
        const TabelaMapeamento config = configDe({{"a,b", "a,b"}, {"c", "c"}});
        // In the text header, a name that holds the separator is put in double quotes. In the SQL
        // column list the same name appears bare, and the values have no delimiter because the
        // delimiter is empty.
        QCOMPARE(gerar({",", "", FormatoSaida::Texto, "", true}, grade, config, "S"),
                 (QStringList{"\"a,b\",c", "1,2"}));
        QCOMPARE(gerar({",", "", FormatoSaida::Sql, "t", false}, grade, config, "S"),
                 QStringList{"INSERT INTO t (a,b,c) VALUES (1,2);"});
    }

    void casos_de_borda()
    {
        // Records without data columns: empty lines and empty value lists.
        GridDados semColunas = gradeDe({{}, {}});
        semColunas.setColumnCount(1);
        // A record with no data columns still gives one line in text output, and that line is
        // empty.
        QCOMPARE(gerar({",", "", FormatoSaida::Texto, "", false}, semColunas, configDe({}), "S"), QStringList{""});
        QCOMPARE(gerar({",", "", FormatoSaida::Sql, "t", false}, semColunas, configDe({}), "S"),
                 QStringList{"INSERT INTO t ) VALUES ();"});
        // The separator also parts the names of the head; an empty table name stays empty.
        QCOMPARE(gerar({"|", "", FormatoSaida::Sql, "", false}, gradeDe({{"a", "b"}, {"1", "2"}}),
                       configDe({{"a", "a"}, {"b", "b"}}), "S"),
                 QStringList{"INSERT INTO  (a|b) VALUES (1|2);"});
        // A header without records.
        QCOMPARE(gerar({",", "", FormatoSaida::Texto, "", true}, gradeDe({{"a"}}), configDe({{"a", "a"}}), "S"),
                 QStringList{"a"});
        // With no header line requested and no records, nothing at all is written.
        QCOMPARE(gerar({",", "", FormatoSaida::Texto, "", false}, gradeDe({{"a"}}), configDe({{"a", "a"}}), "S"),
                 QStringList{});
        // The preview says what a run writes: a mask of blanks is no mask, so the sample
        // itself, whatever the table's output column holds.
        QCOMPARE(gerar({",", "", FormatoSaida::Texto, "", false}, GridDados(),
                       configDe({{"a", "a", "x", "  ", ""}, {"b", "b", "y"}}), "C"),
                 QStringList{"x,y"});
        // A field named by two rows: each row its own sample, in the table's order.
        QCOMPARE(gerar({",", "", FormatoSaida::Texto, "", false}, GridDados(),
                       configDe({{"a", "a1", "x", ">"}, {"A", "a2", "y"}, {"[novo]", "n", "k"}}), "C"),
                 QStringList{"X,y,k"});
    }

    // The line written straight into the file's bytes must be the line montar builds,
    // trimmed and encoded as AcrescentarLinhaArquivo does, for every option.
    void linha_do_arquivo_numa_passagem_data()
    {
        QTest::addColumn<QByteArrayList>("celulas");
        QTest::newRow("simples") << QByteArrayList{"Ana", "30"};
        QTest::newRow("delimitador dentro e em volta")
            << QByteArrayList{"O'Neil", "a''b", "'cercado'", "abcdefgh'ijklmno'"};
        QTest::newRow("aspas duplas, separadores e quebras")
            << QByteArrayList{"a,b", "diz \"oi\"", "linha\r\nnova", "x|y;z\tw"};
        QTest::newRow("acentos e fora da pagina") << QByteArrayList{"Lúcia Araújo", "€ 5 ŠŽ", "ááááááááá'é", "Ω", "😀"};
        // These are truncated or overlong UTF-8 sequences. Both paths must treat them the same
        // way, whether the output is UTF-8 or the code page.
        QTest::newRow("UTF-8 irregular") << QByteArrayList{"a\xC3", "\xE9t\xE9", "\xC3(", "\xF0\x9F\x98", "\xC0\xAF"};
        QTest::newRow("de U+00A0 a U+00FF e os C1 da pagina")
            << QByteArrayList{"\xC2\xA0\xC2\xBF\xC3\x80\xC3\xBF", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "ÿ'à"};
        QTest::newRow("C1 fora da pagina") << QByteArrayList{"a\xC2\x80", "\xC2\x9F"};
        // The lengths 15, 16 and 17, with a delimiter or a multi-byte character at the edge, land
        // on either side of a 16-byte boundary.
        QTest::newRow("em volta de 16 bytes") << QByteArrayList{"abcdefghijklmno",
                                                                "abcdefghijklmnop",
                                                                "abcdefghijklmnopq",
                                                                "'bcdefghijklmno'",
                                                                "abcdefghijklmno\xC3\xA9",
                                                                "abcdefghijklmnop'",
                                                                "a\0b"};
        // Lead bytes C2 and C3 followed by something that is not a continuation byte.
        QTest::newRow("C2 e C3 sem continuacao") << QByteArrayList{"\xC3"
                                                                   "A",
                                                                   "x\xC2", "\xC2\xC3\xA9"};
        // Trailing blanks and control characters test the trimming that both paths must do in the
        // same way.
        QTest::newRow("brancos e controles no fim") << QByteArrayList{"a", "  \t\x01"};
        QTest::newRow("so brancos") << QByteArrayList{" "};
        QTest::newRow("sem celulas") << QByteArrayList{};
        QTest::newRow("NULL e 'NULL'") << QByteArrayList{"NULL", "'NULL'"};
    }
    // Each data row is run under 128 combinations: 2 formats, 4 separators, 4 delimiters, with and
    // without the names line, and UTF-8 or the code page. The multi-character separator and
    // delimiter are included too.
    void linha_do_arquivo_numa_passagem()
    {
        QFETCH(QByteArrayList, celulas);
        std::vector<std::string_view> vistas;
        for (const QByteArray &c : celulas)
            vistas.emplace_back(c.constData(), std::size_t(c.size()));
        const TabelaMapeamento config = configDe({{"a", "a"}, {"b", "b"}});
        const CodificadorAnsi codificador;
        for (const FormatoSaida formato : {FormatoSaida::Texto, FormatoSaida::Sql})
            for (const QString separador : {",", "\t", ";", "§"})
                for (const QString delimitador : {"", "'", "\"", "ab"})
                    for (const bool nomes : {false, true})
                        for (const bool utf8 : {false, true}) {
                            const MontadorLinha montador({separador, delimitador, formato, "t", true}, config);
                            // Both destinations start with "x ", so the check also proves that
                            // appending keeps what was already in the destination.
                            std::string linha, esperada = "x ", obtida = "x ";
                            montador.montar(vistas, nomes, linha);
                            const bool coube = AcrescentarLinhaArquivo(linha, utf8, codificador, esperada);
                            // The string linha, already holding the built line, is passed back in
                            // as the writer's scratch buffer.
                            const bool coubeObtida =
                                montador.acrescentarAoArquivo(vistas, nomes, utf8, codificador, obtida, linha);
                            // QCOMPARE inside the loop does not say which combination failed, so
                            // the combination is printed first.
                            if (coube != coubeObtida || (coube && esperada != obtida))
                                qWarning() << int(formato) << separador << delimitador << nomes << utf8;
                            QCOMPARE(coubeObtida, coube);
                            if (coube) // a line out of the code page is thrown away
                                QCOMPARE(QByteArray::fromStdString(obtida), QByteArray::fromStdString(esperada));
                        }
    }

    // A value that ends where readable memory ends, of any length up to a few words, with
    // and without delimiters: nothing past it is read (that would crash here) and the
    // value is written whole.
    void valor_no_fim_da_memoria_legivel()
    {
        // Two pages are mapped and the second is made unreadable. Any read past fim then faults,
        // so the test catches an over-read as a crash.
        const long pagina = sysconf(_SC_PAGESIZE);
        char *const mapa = static_cast<char *>(
            mmap(nullptr, std::size_t(2 * pagina), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        QVERIFY(mapa != MAP_FAILED);
        QCOMPARE(mprotect(mapa + pagina, std::size_t(pagina), PROT_NONE), 0);
        char *const fim = mapa + pagina;
        // Lengths run from 0 to 40. With the delimiter on, each index i with i % 5 == 3 is an
        // apostrophe, and the expected value doubles it. For example, n = 4 gives abc' in memory
        // and abc'' expected.
        for (std::size_t n = 0; n <= 40; ++n)
            for (const bool comDelimitador : {false, true}) {
                std::string valor, esperado;
                for (std::size_t i = 0; i < n; ++i) {
                    valor += comDelimitador && i % 5 == 3 ? '\'' : char('a' + i % 26);
                    esperado += valor.back() == '\'' ? "''" : std::string(1, valor.back());
                }
                std::memcpy(fim - n, valor.data(), n);
                for (const bool utf8 : {false, true}) {
                    // 2n + 16 bytes is room for every byte doubled, plus slack.
                    std::string saida(2 * n + 16, '\0');
                    bool foraDaPagina = false;
                    // The call returns a pointer just past the last byte written. ASCII input must
                    // never set the out-of-code-page flag.
                    char *escrito = EscreverValor(std::string_view(fim - n, n), utf8, '\'', saida.data(), foraDaPagina);
                    QVERIFY(escrito);
                    QCOMPARE(std::string(saida.data(), escrito), esperado);
                    QVERIFY(!foraDaPagina);
                }
            }
        munmap(mapa, std::size_t(2 * pagina));
    }

    void saida_gerada_em_blocos()
    {
        // Enough lines to fill several blocks (those before the last go to the temporary
        // file), a line longer than a block, empty lines and multi-byte characters: every
        // line comes back whole and in order, the pieces join to the text, and the file
        // written holds every line.
        std::vector<std::string> esperadas;
        // 300000 lines, where every seventh line is empty and the rest hold multi-byte characters.
        for (int i = 0; i < 300000; ++i)
            esperadas.push_back(i % 7 == 0 ? std::string() : "INSERT ('ção " + std::to_string(i) + "');");
        // A 5 MiB line at index 60000 shifts every later record one place down.
        esperadas.insert(esperadas.begin() + 60000, std::string(5 << 20, 'x'));
        SaidaGerada saida;
        // A fresh output holds no blocks.
        QCOMPARE(saida.blocos(), std::size_t(0));
        for (const std::string &linha : esperadas)
            saida.acrescentar(linha);
        QCOMPARE(saida.linhas(), esperadas.size());
        std::size_t i = 0;
        bool iguais = true;
        saida.paraCadaLinha(
            [&](std::string_view linha) { iguais = iguais && i < esperadas.size() && linha == esperadas[i++]; });
        QVERIFY(iguais && i == esperadas.size());
        std::string juntas;
        for (const std::string &linha : esperadas)
            juntas += linha + "\n";
        // The pieces put "\n" between lines but not after the last one, so the trailing newline is
        // removed.
        juntas.pop_back();
        QVERIFY(saida.blocos() > 2);
        std::string lidas, buffer;
        for (std::size_t k = 0; k < saida.blocos(); ++k)
            lidas += saida.pedaco(k, buffer);
        QVERIFY(lidas == juntas);
        // The UTF-16 count must match the length of the joined text as a QString, where each
        // multi-byte character counts as one unit.
        QCOMPARE(saida.unidadesUtf16(), std::size_t(QString::fromStdString(juntas).size()));

        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("saida.txt");
        // A false result here means the file was written.
        QVERIFY(!GravarArquivoTexto(caminho, saida));
        QFile arquivo(caminho);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QList<QByteArray> gravadas = arquivo.readAll().split('\n');
        // The file ends each line with CRLF. Splitting on "\n" therefore leaves a trailing "\r" on
        // each line and one empty piece after the last line.
        QCOMPARE(std::size_t(gravadas.size()), esperadas.size() + 1);
        QCOMPARE(gravadas[60000], QByteArray(5 << 20, 'x') + "\r");
        // Index 60002 holds record 60001 because of the inserted long line. In the file, ç and ã
        // are written as one byte each, E7 and E3.
        QCOMPARE(gravadas[60002], QByteArray("INSERT ('\xE7\xE3o 60001');\r"));

        saida.limpar();
        saida.acrescentar("");
        // After limpar, one empty line still counts as a line, and its only piece is empty.
        QCOMPARE(saida.linhas(), std::size_t(1));
        QCOMPARE(saida.pedaco(0, buffer), std::string_view());
    }

    void saida_sem_arquivo_temporario_diz_por_que()
    {
        // An output past one block needs the temporary file: without one the run stops
        // with a message, it does not lose lines.
        QTemporaryFile naoPasta; // a file where the folder should be
        // Opening the temporary file creates it on disk, so TMPDIR can then point at a file
        // instead of a directory.
        QVERIFY(naoPasta.open());
        const QByteArray antes = qgetenv("TMPDIR");
        qputenv("TMPDIR", naoPasta.fileName().toLocal8Bit());
        SaidaGerada saida;
        QString mensagem;
        try {
            // 100 lines of 100000 bytes each is 10,000,000 bytes, which the test relies on to go
            // past one block and force the temporary file.
            for (int i = 0; i < 100; ++i)
                saida.acrescentar(std::string(100000, 'x'));
        } catch (const ErroGravacao &erro) {
            mensagem = erro.mensagem();
        }
        // TMPDIR is restored before the check, so a failing check does not leave the environment
        // changed.
        qputenv("TMPDIR", antes);
        QVERIFY(mensagem.startsWith("Não foi possível criar um arquivo temporário para a saída"));
    }

    void arvore_de_saida()
    {
        // Each entry is the output name, a colon, and the sample wrapped in the given delimiter,
        // with the mask already applied. For example, Ana becomes 'ANA'.
        QCOMPARE(TextosArvoreSaida("'", configExemplo()), (QStringList{"pais: 'Brasil'", "anos: '30'", "NOME: 'ANA'"}));
        // An empty output name still gives an entry. An empty delimiter leaves the sample bare.
        QCOMPARE(TextosArvoreSaida("", configDe({{"a", "", "1"}})), QStringList{": 1"});
        QCOMPARE(TextosArvoreSaida("'", configDe({})), QStringList{});
    }
};

// The tests run without any application object being created.
QTEST_APPLESS_MAIN(TesteGeradorSaida)
#include "teste_gerador_saida.moc"
