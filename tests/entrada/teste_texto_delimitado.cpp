/*
 * Checks delimited-text import. DetectarDelimitador picks the field separator from the first two
 * lines. CarregarEntradaTexto and its variants load a file into the grid, where row 0 holds column
 * letters, column 0 holds row numbers, and the file's first line lands in row 1. Quoted fields may
 * span lines, doubled quotes collapse to one, and a quote that never closes keeps only the rest of
 * its line and adds a warning. An empty file, or a line with more fields than the grid holds, is
 * refused with ErroEntrada.
 */
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "entrada/texto_delimitado.h"
#include "grade_teste.h"
#include "../apoio.h"

#include <QTemporaryDir>
#include <algorithm>
#include <QTest>

namespace {

QString gravar(const QTemporaryDir &pasta, const QByteArray &bytes)
{
    // Every call writes the same entrada.csv, so each slot uses its own folder.
    return gravarArquivo(pasta.filePath("entrada.csv"), bytes);
}
} // namespace

class TesteTextoDelimitado : public QObject {
    Q_OBJECT
private slots:
    // Detection runs in passes. The first ignores runs of even length (a||b counts no |) and wants
    // equal counts on both lines, with a tie going to the earlier candidate. The second counts
    // every occurrence, which is how "--" wins. The third, with only one usable line, takes the
    // highest count. When no candidate occurs, the result is '\0'.
    void deteccao_data()
    {
        QTest::addColumn<QByteArray>("linha1");
        QTest::addColumn<QByteArray>("linha2");
        QTest::addColumn<char>("esperado");
        // ';' occurs once on each line, while ',' occurs 0 and 1 times, so the decimal comma does
        // not win.
        QTest::newRow("contagens iguais vencem") << QByteArray("a;b") << QByteArray("1;2,5") << ';';
        // Both ',' and ';' have equal counts, and ',' wins by coming before ';' among the
        // candidates.
        QTest::newRow("empate fica com o primeiro candidato") << QByteArray("a,b;c") << QByteArray("1,2;3") << ',';
        QTest::newRow("uma linha decide na terceira passada") << QByteArray("a&b&c") << QByteArray() << '&';
        QTest::newRow("nenhum candidato") << QByteArray("abc") << QByteArray("def") << '\0';
        QTest::newRow("sequencia par nao conta") << QByteArray("a||b;c") << QByteArray("1;2") << ';';
        QTest::newRow("terminar com o candidato conta um") << QByteArray("a;b;") << QByteArray("1;2;") << ';';
        QTest::newRow("segunda passada: contagens simples") << QByteArray("a--b") << QByteArray("c--d") << '-';
        QTest::newRow("tabulacao") << QByteArray("a\tb\tc") << QByteArray("1\t2\t3") << '\t';
        QTest::newRow("terceira passada: maior contagem") << QByteArray("a|b|c") << QByteArray("1,2") << '|';
    }
    void deteccao()
    {
        QFETCH(QByteArray, linha1);
        QFETCH(QByteArray, linha2);
        QFETCH(char, esperado);
        QCOMPARE(DetectarDelimitador(linha1.toStdString(), linha2.toStdString()), esperado);
    }

    void carga_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<Linhas>("esperado");
        QTest::newRow("nomes e registros")
            << QByteArray("nome;idade\nAna;30\nRui;41\n") << Linhas{{"nome", "idade"}, {"Ana", "30"}, {"Rui", "41"}};
        QTest::newRow("virgula decimal fica no campo") << QByteArray("a;b\n1;2,5") << Linhas{{"a", "b"}, {"1", "2,5"}};
        // Once ',' is chosen, ';' is ordinary text inside the fields.
        QTest::newRow("resto com o outro candidato")
            << QByteArray("a,b;c\n1,2;3") << Linhas{{"a", "b;c"}, {"1", "2;3"}};
        QTest::newRow("arquivo de uma linha") << QByteArray("a&b&c") << Linhas{{"a", "b", "c"}};
        QTest::newRow("sem delimitador") << QByteArray("abc\ndef") << Linhas{{"abc"}, {"def"}};
        QTest::newRow("campo entre aspas com virgula")
            << QByteArray("n,i\n\"Silva, Ana\",30") << Linhas{{"n", "i"}, {"Silva, Ana", "30"}};
        QTest::newRow("aspas duplicadas")
            << QByteArray("a,b\n\"diz \"\"oi\"\"\",x") << Linhas{{"a", "b"}, {"diz \"oi\"", "x"}};
        // A trailing delimiter closes the last field without opening an empty one.
        QTest::newRow("delimitador no fim nao cria campo")
            << QByteArray("a,b,\n1,2,") << Linhas{{"a", "b"}, {"1", "2"}};
        QTest::newRow("campo vazio no meio") << QByteArray("a,,b\n1,,2") << Linhas{{"a", "", "b"}, {"1", "", "2"}};
        // Only double quotes quote, and apostrophes are text. The second record, one field short,
        // is padded with an empty cell.
        QTest::newRow("apostrofos sao comuns")
            << QByteArray("'x,y',z\n1,2") << Linhas{{"'x", "y'", "z"}, {"1", "2", ""}};
        QTest::newRow("linha vazia no meio e brancos mantidos")
            << QByteArray("a;b\n\n x ; y ") << Linhas{{"a", "b"}, {"", ""}, {" x ", " y "}};
        QTest::newRow("CR LF, CR sozinho e LF")
            << QByteArray("a;b\r\n1;2\r3;4\n5;6\r\n") << Linhas{{"a", "b"}, {"1", "2"}, {"3", "4"}, {"5", "6"}};
        // A vertical tab inside a field becomes CR LF in the cell.
        QTest::newRow("tabulacao vertical vira CR LF")
            << QByteArray("a;b\nx\vy;z") << Linhas{{"a", "b"}, {"x\r\ny", "z"}};
        // The unclosed quote keeps the rest of its line, delimiters included, as one field, and
        // the missing fields are padded.
        QTest::newRow("aspas sem fechamento guardam o resto da linha")
            << QByteArray("a,b,c\n\"abc,d,e") << Linhas{{"a", "b", "c"}, {"abc,d,e", "", ""}};
        // Text after a closing quote is discarded up to the next delimiter.
        QTest::newRow("texto depois das aspas ate o delimitador e descartado")
            << QByteArray("a,b\n\"x\"lixo,y") << Linhas{{"a", "b"}, {"x", "y"}};
        QTest::newRow("ultimo campo entre aspas")
            << QByteArray("a,b\n1,\"dois \"\"2\"\"\"") << Linhas{{"a", "b"}, {"1", "dois \"2\""}};
        // A quote not at the start of a field is literal.
        QTest::newRow("aspas no meio sao comuns") << QByteArray("a,b\nx\"y,z") << Linhas{{"a", "b"}, {"x\"y", "z"}};
        QTest::newRow("registro mais curto completa com vazios")
            << QByteArray("a,b,c\n1,2,3\n4") << Linhas{{"a", "b", "c"}, {"1", "2", "3"}, {"4", "", ""}};
        QTest::newRow("sem delimitador, linha entre aspas")
            << QByteArray("\"abc\"\n\"d\"\"e\"") << Linhas{{"abc"}, {"d\"e"}};
        // Fields of 7, 8, 9 and 17 bytes straddle the eight-byte steps of the delimiter search.
        QTest::newRow("campos longos em torno de 8 bytes")
            << QByteArray("1234567;12345678;123456789;12345678901234567\nx;y;z;w")
            << Linhas{{"1234567", "12345678", "123456789", "12345678901234567"}, {"x", "y", "z", "w"}};
        // Several quoted fields on one line each need their doubled quotes collapsed.
        QTest::newRow("varios campos reescritos na mesma linha")
            << QByteArray("\"a\"\"1\",\"b\"\"2\",\"c\"\"3\",\"d\"\"4\",\"e\"\"5\",f\n1,2,3,4,5,6\n")
            << Linhas{{"a\"1", "b\"2", "c\"3", "d\"4", "e\"5", "f"}, {"1", "2", "3", "4", "5", "6"}};
        QTest::newRow("varios campos com tabulacao vertical")
            << QByteArray("a\vb;c\vd;e\vf;g\vh;i\vj\n1;2;3;4;5")
            << Linhas{{"a\r\nb", "c\r\nd", "e\r\nf", "g\r\nh", "i\r\nj"}, {"1", "2", "3", "4", "5"}};
        // A closing quote that is the file's last byte still ends the field.
        QTest::newRow("aspas fecham no ultimo caractere")
            << QByteArray("a,b\n\"x,y\"") << Linhas{{"a", "b"}, {"x,y", ""}};
    }
    void carga()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(Linhas, esperado);
        QTemporaryDir pasta;
        GridDados g;
        CarregarEntradaTexto(g, gravar(pasta, arquivo));
        QCOMPARE(conteudo(g), esperado);
        // rowCount includes row 0 besides the file's records.
        QCOMPARE(g.rowCount(), 1 + esperado.size());
    }

    // A quoted field runs across line breaks, which stay in it as they are; a quote that
    // never closes keeps its line (and says so), and the records after it stay records.
    void registros_de_varias_linhas_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<Linhas>("esperado");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("LF dentro das aspas")
            << QByteArray("n,obs,x\n1,\"Once upon \na time\",5\n2,b,6\n")
            << Linhas{{"n", "obs", "x"}, {"1", "Once upon \na time", "5"}, {"2", "b", "6"}} << QString();
        QTest::newRow("CR LF dentro das aspas")
            << QByteArray("a,b\r\n\"x\r\ny\r\n\",1\r\n2,3\r\n")
            << Linhas{{"a", "b"}, {"x\r\ny\r\n", "1"}, {"2", "3"}} << QString();
        QTest::newRow("CR sozinho dentro das aspas")
            << QByteArray("a;b\r\"x\ry\";1\r") << Linhas{{"a", "b"}, {"x\ry", "1"}} << QString();
        // A doubled quote just before or after a break is still one escaped quote.
        QTest::newRow("aspas dobradas junto da quebra")
            << QByteArray("a,b\n\"diz \"\"\n\"\"oi\"\"\",1\n") << Linhas{{"a", "b"}, {"diz \"\n\"oi\"", "1"}}
            << QString();
        QTest::newRow("campo vazio entre aspas no fim da linha")
            << QByteArray("a,b\n1,\"\"\n2,x\n") << Linhas{{"a", "b"}, {"1", ""}, {"2", "x"}} << QString();
        QTest::newRow("delimitadores e varias quebras no campo")
            << QByteArray("a,b\n\"1,\n2\n\n3\",z\n") << Linhas{{"a", "b"}, {"1,\n2\n\n3", "z"}} << QString();
        QTest::newRow("nomes em varias linhas")
            << QByteArray("\"a\nb\",c\n1,2\n") << Linhas{{"a\nb", "c"}, {"1", "2"}} << QString();
        QTest::newRow("ultimo campo de varias linhas")
            << QByteArray("a,b\n1,\"x\ny\"\n2,z") << Linhas{{"a", "b"}, {"1", "x\ny"}, {"2", "z"}} << QString();
        QTest::newRow("aspas abertas no fim do arquivo")
            << QByteArray("a,b\n1,\"abc\n2,def\n3,ghi\n") << Linhas{{"a", "b"}, {"1", "abc"}, {"2", "def"}, {"3", "ghi"}}
            << QString("Aspas sem fechamento na linha 2: o registro foi lido até o fim da linha.");
        QTest::newRow("aspas sem fechamento numa linha so")
            << QByteArray("a,b,c\n1,\"abc,def") << Linhas{{"a", "b", "c"}, {"1", "abc,def", ""}}
            << QString("Aspas sem fechamento na linha 2: o registro foi lido até o fim da linha.");
        QTest::newRow("aspas abertas depois de um campo de varias linhas")
            << QByteArray("a,b,c\n\"x\ny\",2,\"z\n3,4,5\n") << Linhas{{"a", "b", "c"}, {"x\ny", "2", "z"}, {"3", "4", "5"}}
            << QString("Aspas sem fechamento na linha 3: o registro foi lido até o fim da linha.");
        // 42" is a literal quote and opens no multi-line field. In "x"y"z, the text after the
        // closing quote is dropped up to the delimiter.
        QTest::newRow("polegadas antes de um campo de varias linhas")
            << QByteArray("tv,marca,obs\nTV 42\",Sam,\"linha 1\nlinha 2\"\n\"x\"y\"z,\"a\nb\",c\n")
            << Linhas{{"tv", "marca", "obs"}, {"TV 42\"", "Sam", "linha 1\nlinha 2"}, {"x", "a\nb", "c"}} << QString();
        QTest::newRow("aspa no meio do campo nao abre")
            << QByteArray("a,b\n12\",x\n3,\"y\"\n") << Linhas{{"a", "b"}, {"12\"", "x"}, {"3", "y"}} << QString();
    }
    void registros_de_varias_linhas()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(Linhas, esperado);
        QFETCH(QString, aviso);
        QTemporaryDir pasta;
        GridDados g;
        QStringList avisos;
        CarregarEntradaTexto(g, gravar(pasta, arquivo), {}, &avisos);
        QCOMPARE(conteudo(g), esperado);
        QCOMPARE(avisos, aviso.isEmpty() ? QStringList() : QStringList{aviso});
        const std::string_view texto(arquivo.constData(), std::size_t(arquivo.size()));
        // The record count must match the loader's, with each multi-line record counting once.
        QCOMPARE(ContarRegistros(texto, DetectarDelimitadorDoTexto(texto)), std::size_t(esperado.size()));
    }

    void progresso_conta_registros_de_varias_linhas()
    {
        // Sixteen thousand records of two lines each: progress is told on the way, and ends
        // short of the end when the last record is read.
        QByteArray texto = "a,b\n";
        // These are 40,000 records of two physical lines each, after the names line.
        for (int i = 0; i < 40000; ++i)
            texto += QByteArray::number(i) + ",\"linha\nseguinte\"\n";
        GridDados g;
        QList<int> vistos;
        // The callback receives progress in thousandths, and the reports must never decrease.
        CarregarTextoDelimitadoDeTexto(g, std::string_view(texto.constData(), std::size_t(texto.size())),
                                       [&vistos](int porMil) { vistos << porMil; });
        // The rows are row 0, the names' row and 40,000 records.
        QCOMPARE(g.rowCount(), 1 + 1 + 40000);
        QCOMPARE(g.celula(2, 40001), QString("linha\nseguinte"));
        QVERIFY(!vistos.isEmpty());
        QVERIFY(std::is_sorted(vistos.begin(), vistos.end()));
        // The last report falls above 700 and at most 1000 thousandths.
        QVERIFY(vistos.last() > 700 && vistos.last() <= 1000);
    }

    // The first delimiter, wherever it falls among the sixteen- and eight-byte steps, and
    // among bytes that differ from it by one bit or are not ASCII.
    void achar_delimitador_em_toda_posicao()
    {
        // This covers each delimiter, including a quote, a tab and a non-ASCII byte, at every
        // length from 0 to 40 and every position. The filler differs from the delimiter in its
        // lowest bit, with 0xC3 every third byte. A second delimiter at the end checks that the
        // first one wins, and posicao == tamanho leaves none, so both sides give npos.
        for (const char d : {',', '"', '\t', '\xE9'})
            for (std::size_t tamanho = 0; tamanho <= 40; ++tamanho)
                for (std::size_t posicao = 0; posicao <= tamanho; ++posicao) {
                    std::string texto(tamanho, char(d ^ 1));
                    for (std::size_t i = 0; i < tamanho; i += 3)
                        texto[i] = '\xC3';
                    if (posicao < tamanho) {
                        texto[posicao] = d;
                        if (posicao + 1 < tamanho)
                            texto[tamanho - 1] = d;
                    }
                    QCOMPARE(AcharDelimitador(texto, d), texto.find(d));
                }
    }

    void grade_de_tres_linhas_com_rotulos()
    {
        QTemporaryDir pasta;
        GridDados g;
        CarregarEntradaTexto(g, gravar(pasta, "nome;idade\nAna;30\nRui;41"));
        // Three file lines give four rows, and two fields give three columns.
        QCOMPARE(g.rowCount(), 4);
        QCOMPARE(g.columnCount(), 3);
        QCOMPARE(QStringList({g.celula(0, 0), g.celula(1, 0), g.celula(2, 0)}), QStringList({"", "A", "B"}));
        QCOMPARE(QStringList({g.celula(0, 1), g.celula(0, 2), g.celula(0, 3)}), QStringList({"1", "2", "3"}));
    }

    void arquivo_vazio()
    {
        QTemporaryDir pasta;
        GridDados g;
        g.setRowCount(5);
        g.setColumnCount(5);
        try {
            CarregarEntradaTexto(g, gravar(pasta, ""));
            QFAIL("deveria falhar");
        } catch (const ErroEntrada &erro) {
            // The grid goes from 5×5 to 0×0, so the refusal leaves it empty rather than as it was.
            QCOMPARE(erro.mensagem(), QString("File is empty"));
        }
        QCOMPARE(g.rowCount(), 0);
        QCOMPARE(g.columnCount(), 0);
    }

    void recusados_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("inicio");
        QByteArray curtas;
        for (int i = 0; i < 1000; ++i)
            curtas += "a,b\n";
        // 999,999 commas are a million empty fields, past the grid's column limit. Its line
        // number, 1 or 3, appears in the message.
        const QByteArray larga = QByteArray(999'999, ',') + '\n';
        QTest::newRow("uma linha de campos vazios e mil curtas") << larga + curtas << "A linha 1 do arquivo tem ";
        QTest::newRow("a linha larga depois de curtas") << "x,1\ny,2\n" + larga + curtas << "A linha 3 do arquivo tem ";
        // These 1,000,001 semicolons with no break form one line, and this message names no line.
        QTest::newRow("mais campos do que a grade comporta")
            << QByteArray(1'000'001, ';') << "Uma linha do arquivo tem mais de ";
    }
    void recusados()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, inicio);
        QTemporaryDir pasta;
        GridDados g;
        try {
            CarregarEntradaTexto(g, gravar(pasta, arquivo));
            QFAIL("deveria falhar");
        } catch (const ErroEntrada &erro) {
            QVERIFY2(erro.mensagem().startsWith(inicio), qPrintable(erro.mensagem()));
        }
    }

    void nao_limpa_a_grade_por_conta_propria()
    {
        QTemporaryDir pasta;
        GridDados g;
        g.setRowCount(1);
        g.setColumnCount(4);
        // The grid is not reset first. The four preset columns stay although the file needs three,
        // and the rows grow from 1 to 3.
        CarregarTextoDelimitado(g, gravar(pasta, "a,b\n1,2"));
        QCOMPARE(g.columnCount(), 4); // never shrinks during the import
        QCOMPARE(g.rowCount(), 3);
    }

    void muitas_linhas_crescem_em_passos()
    {
        QTemporaryDir pasta;
        QByteArray texto("id;v\n");
        for (int i = 0; i < 25000; ++i)
            texto += QByteArray::number(i) + ";x" + QByteArray::number(i % 7) + "\n";
        GridDados g;
        CarregarEntradaTexto(g, gravar(pasta, texto));
        // 25,000 records plus names and row 0 give 25,002 rows. The last record has i = 24999, and
        // 24999 mod 7 = 2 gives "x2".
        QCOMPARE(g.rowCount(), 25002);
        QCOMPARE(g.celula(1, 25001), QString("24999"));
        QCOMPARE(g.celula(2, 25001), QString("x2"));
        QCOMPARE(g.celula(0, 25001), QString("25001"));
    }
};

QTEST_APPLESS_MAIN(TesteTextoDelimitado)
#include "teste_texto_delimitado.moc"
