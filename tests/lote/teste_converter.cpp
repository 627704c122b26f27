// plandora-lote layout and converter end to end: fixtures in, the bytes of the output out.
#include "execucao_lote.h"
#include "xls/leitor_xls.h"
#include "xlsx/leitor_xlsx.h"
#include "../apoio.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kClientes = fixture("converter/clientes.csv");
const QString kLayout = fixture("converter/layout_clientes.txt");

// Sheets of a workbook and their row counts, as xlrd sees them.
QByteArray folhasPeloXlrd(const QString &caminho)
{
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import sys,xlrd;b=xlrd.open_workbook(sys.argv[1]);"
             "print(' '.join('%s:%d:%s' % (s.name, s.nrows, s.cell_value(0, 0)) for s in b.sheets()))",
             caminho});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed();
}
} // namespace

class TesteConverter : public QObject {
    Q_OBJECT
private slots:
    void saidas_de_texto_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("TEXT com layout, campos e apostrofos")
            << QStringList{"--saida", "TEXT", "--layout", kLayout, "--incluir-campos", "--delimitador", "'"}
            << "converter/esperado_texto.txt";
        QTest::newRow("SQL com ; e sem delimitador")
            << QStringList{"--saida", "SQL", "--layout", kLayout, "--tabela", "clientes", "--separador", ";"}
            << "converter/esperado_sql.sql";
        QTest::newRow("TEXT sem layout nem delimitador: aspas RFC 4180")
            << QStringList{"--saida", "TEXT"} << "converter/esperado_sem_delimitador.txt";
    }
    void saidas_de_texto()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, esperado);
        const Execucao e = executar(QStringList{"converter", kClientes} + argumentos);
        QCOMPARE(e.erro, QByteArray());
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida, lerArquivo(fixture(esperado)));
        // -o gets the same bytes.
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("saida");
        const Execucao arquivo = executar(QStringList{"converter", kClientes, "-o", destino} + argumentos);
        QCOMPARE(arquivo.status, 0);
        QCOMPARE(arquivo.erro, "plandora-lote: " + destino.toUtf8() + ": arquivo salvo (windows-1252, CR LF).\n");
        QCOMPARE(lerArquivo(destino), e.saida);
    }

    // The file is read in place when its bytes are already the text (UTF-8, with or without
    // its mark) and decoded first otherwise: the output is the same.
    void mesma_saida_em_qualquer_codificacao_data()
    {
        QTest::addColumn<QByteArray>("marca");
        QTest::addColumn<QString>("codificacao");
        QTest::newRow("UTF-8 com marca") << QByteArray("\xEF\xBB\xBF") << "UTF-8";
        QTest::newRow("Windows-1252") << QByteArray() << "windows-1252";
        QTest::newRow("UTF-16LE com marca") << QByteArray("\xFF\xFE") << "UTF-16LE";
    }
    void mesma_saida_em_qualquer_codificacao()
    {
        QFETCH(QByteArray, marca);
        QFETCH(QString, codificacao);
        QStringEncoder codificador(codificacao.toLatin1().constData());
        const QByteArray bytes = marca + QByteArray(codificador(QString::fromUtf8(lerArquivo(kClientes))));
        QVERIFY(!codificador.hasError());
        QTemporaryDir pasta;
        const QString entrada = pasta.filePath("clientes.csv");
        QFile arquivo(entrada);
        QVERIFY(arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size());
        arquivo.close();
        const Execucao e = executar(QStringList{"converter", entrada, "--saida", "TEXT", "--layout", kLayout,
                                                "--incluir-campos", "--delimitador", "'"});
        QCOMPARE(e.erro, QByteArray());
        QCOMPARE(e.saida, lerArquivo(fixture("converter/esperado_texto.txt")));
    }

    // A file read in place for UTF-8 whose bytes turn out not to be (one Windows-1252 byte
    // in the header or well after the first block of work) is decoded and converted again
    // from the start: the output is that of the same text in UTF-8 with its mark.
    void bytes_que_nao_sao_utf8_recomecam_decodificados_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray grande = "id,nome\n";
        for (int i = 0; grande.size() < 10 << 20; ++i)
            grande += QByteArray::number(i) + ",Zo\xC3\xA9 d'\xC3\x81vila " + QByteArray::number(i % 977) + "\n";
        QTest::newRow("no fim") << grande + "7,Jo\xE3o\n";
        QTest::newRow("no cabecalho") << QByteArray("id,nome,obs\xE9\n1,Zo\xC3\xA9\n");
    }
    void bytes_que_nao_sao_utf8_recomecam_decodificados()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir pasta;
        const QString layout =
            gravarArquivo(pasta.filePath("layout.txt"), "5,3\n0,1,nome\n1,1,NOME\n3,1,>\n0,2,id\n1,2,id\n");
        const QString entrada = gravarArquivo(pasta.filePath("entrada.csv"), bytes);
        const QByteArray decodificado = QString::fromLatin1(bytes).toUtf8(); // (as Windows-1252 on these bytes)
        const QString emUtf8 = gravarArquivo(pasta.filePath("utf8.csv"), "\xEF\xBB\xBF" + decodificado);
        const QStringList opcoes{"--saida", "SQL", "--tabela", "t", "--layout", layout, "--delimitador", "'"};
        const QString destino = pasta.filePath("saida.sql");
        const Execucao esperada = executar(QStringList{"converter", emUtf8} + opcoes, {}, pasta.filePath("esperada"));
        const Execucao obtida = executar(QStringList{"converter", entrada, "-o", destino} + opcoes);
        QCOMPARE(esperada.status, 0);
        QCOMPARE(obtida.status, 0);
        QVERIFY(lerArquivo(destino).contains("VALUES ('JO\xC3O','7');") || bytes.size() < 100);
        QCOMPARE(lerArquivo(destino), lerArquivo(pasta.filePath("esperada")));
        // Standard output cannot start again: the file is read through first to tell.
        const Execucao padrao = executar(QStringList{"converter", entrada} + opcoes, {}, pasta.filePath("padrao"));
        QCOMPARE(padrao.status, 0);
        QCOMPARE(lerArquivo(pasta.filePath("padrao")), lerArquivo(pasta.filePath("esperada")));
    }

    void layout_ida_e_volta()
    {
        QTemporaryDir pasta;
        const Execucao layout = executar({"layout", kClientes});
        QCOMPARE(layout.status, 0);
        QVERIFY(layout.saida.startsWith("5,6\r\ncw 0,150\r\n"));
        QVERIFY(layout.saida.contains("\r\n2,3,São Paulo\r\n"));
        // With a byte-order mark, as some editors save it.
        const QString arquivo = gravarArquivo(pasta.filePath("layout.txt"), "\xEF\xBB\xBF" + layout.saida);
        const Execucao comLayout = executar({"converter", kClientes, "--saida", "TEXT", "--layout", arquivo});
        const Execucao semLayout = executar({"converter", kClientes, "--saida", "TEXT"});
        QCOMPARE(comLayout.status, 0);
        QCOMPARE(comLayout.saida, semLayout.saida);
        // A layout an editor saved in the ANSI code page keeps its accents.
        gravarArquivo(arquivo, "5,2\n0,1,cidade\n1,1,Cidade Ol\xE1\n");
        const Execucao ansi =
            executar({"converter", kClientes, "--saida", "TEXT", "--layout", arquivo, "--incluir-campos"});
        QVERIFY(ansi.saida.startsWith("Cidade Ol\xE1\r\nS\xE3o Paulo\r\n"));
    }

    void caractere_fora_da_pagina_vai_em_utf8_com_bom()
    {
        QTemporaryDir pasta;
        const QString entrada = gravarArquivo(pasta.filePath("grego.csv"), "letra,euro\nΩ,€\n");
        Execucao e = executar({"converter", entrada, "--saida", "TEXT"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida, QByteArray("\xEF\xBB\xBFΩ,€\r\n"));
        const QString destino = pasta.filePath("saida.txt");
        e = executar({"converter", entrada, "--saida", "TEXT", "-o", destino});
        QVERIFY(e.erro.contains("UTF-8"));
        QCOMPARE(lerArquivo(destino), QByteArray("\xEF\xBB\xBFΩ,€\r\n"));
        // Straight from the file with a layout, the same.
        const QString layout = gravarArquivo(pasta.filePath("layout.txt"), "5,3\n0,1,euro\n0,2,letra\n");
        e = executar({"converter", entrada, "--saida", "TEXT", "--layout", layout, "-o", destino});
        QCOMPARE(lerArquivo(destino), QByteArray("\xEF\xBB\xBF€,Ω\r\n"));
        // And a file that fits the code page is written in it.
        gravarArquivo(layout, "5,2\n0,1,euro\n");
        e = executar({"converter", entrada, "--saida", "TEXT", "--layout", layout, "-o", destino});
        QCOMPARE(lerArquivo(destino), QByteArray("\x80\r\n"));
    }

    // Every field keeps its own column, repeated and unnamed ones too: through the grid
    // (no layout) and straight from the file (a layout).
    void nomes_repetidos_mantem_a_ordem()
    {
        QTemporaryDir pasta;
        const QString entrada = gravarArquivo(pasta.filePath("repetidos.csv"), "x,x,y,,\n1,2,3,4,5\n");
        QCOMPARE(executar({"converter", entrada, "--saida", "TEXT"}).saida, QByteArray("1,2,3,4,5\r\n"));
        const QString layout = gravarArquivo(pasta.filePath("layout.txt"), "5,4\n0,1,x\n0,2,x\n0,3,y\n");
        QCOMPARE(executar({"converter", entrada, "--saida", "TEXT", "--layout", layout}).saida,
                 QByteArray("1,2,3\r\n"));
    }

    void erros()
    {
        QTemporaryDir pasta;
        // A mask the value cannot take ends the run with the mask's message, first value
        // of the first masked field as the window finds it, and nothing on the output.
        const QString layout = gravarArquivo(pasta.filePath("layout.txt"),
                                             "5,3\r\n0,1,valor\r\n3,1,dd/mm/yyyy\r\n0,2,nome\r\n3,2,[0.00]\r\n");
        Execucao e = executar({"converter", kClientes, "--saida", "TEXT", "--layout", layout});
        QCOMPARE(e.status, 1);
        QCOMPARE(e.saida, QByteArray());
        QCOMPARE(e.erro, "plandora-lote: " + kClientes.toUtf8()
                             + ": '' is not a valid floating point value\n"); // the dates read as pt_BR
        // Mapping rows whose fields the input lacks stop the run before it starts, on the
        // grid's way (EXCEL) and on the direct one (text with a layout) alike.
        gravarArquivo(layout, "5,5\r\n0,1,sumiu\r\n0,2,id\r\n0,3,nome\r\n0,4,Outro \r\n");
        const QString destino = gravarArquivo(pasta.filePath("anterior.txt"), "anterior");
        for (const QString saida : {"TEXT", "EXCEL"}) {
            e = executar({"converter", kClientes, "--saida", saida, "--layout", layout, "-o", destino});
            QCOMPARE(e.status, 1);
            QCOMPARE(e.erro,
                     "plandora-lote: " + kClientes.toUtf8() + ": " + QByteArray("Os campos da tabela de configurações a seguir não existem no arquivo de entrada: "
                                "sumiu, Outro . Escolha o formato de saída de novo para remontar a tabela.\n"));
            QCOMPARE(lerArquivo(destino), QByteArray("anterior"));
        }
        // An SQL file without inserts has no records: the reader's reason, and the output
        // as it was.
        const QString semInserts = gravarArquivo(pasta.filePath("sem-inserts.sql"), "CREATE TABLE t (a int);\n");
        e = executar({"converter", semInserts, "--saida", "TEXT", "-o", destino});
        QCOMPARE(e.status, 1);
        QVERIFY2(e.erro.startsWith("plandora-lote: " + semInserts.toUtf8()
                                   + ": O arquivo que foi carregado não parece um arquivo SQL válido."),
                 e.erro.constData());
        QCOMPARE(lerArquivo(destino), QByteArray("anterior"));
        // SQL needs a table name.
        for (const QStringList &tabela : {QStringList{}, QStringList{"--tabela", ""}}) {
            e = executar(QStringList{"converter", kClientes, "--saida", "SQL"} + tabela);
            QCOMPARE(e.status, 1);
            QCOMPARE(e.saida, QByteArray());
            QCOMPARE(e.erro, QByteArray("plandora-lote: Informe o nome da tabela para a saída SQL.\n"));
        }
        e = executar(
            {"converter", kClientes, "--saida", "SQL", "--tabela", "t", "--layout", pasta.filePath("nao-existe")});
        QCOMPARE(e.status, 1);
        e = executar({"converter", pasta.filePath("nao-existe.csv"), "--saida", "SQL", "--tabela", "t"});
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith("plandora-lote: " + pasta.filePath("nao-existe.csv").toUtf8() + ": "));
        for (const QStringList &errados : {QStringList{"--saida", "PDF"}, QStringList{"--saida", "EXCEL"},
                                           QStringList{"--saida", "TEXT", "--separador", "x"}, QStringList{}})
            QCOMPARE(executar(QStringList{"converter", kClientes} + errados).status, 2);
    }

    void excel_nova_pasta_e_acrescimo()
    {
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("saida.xls");
        const QStringList args{"converter", kClientes, "--saida", "EXCEL", "--layout", kLayout, "-o", destino};
        QCOMPARE(executar(args + QStringList{"--incluir-campos"}).status, 0);
        // A value holding the separator stays in its column.
        const xls::FolhaLida folha = xls::lerPrimeiraFolha(destino, QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(folha.colunas, 5);
        QCOMPARE(folha.textos.at(1 * 5 + 4), QString("1,5"));
        QCOMPARE(folha.textos.at(2 * 5 + 2), QString("O'BRIEN"));
        QCOMPARE(executar(args).status, 0);
        QCOMPARE(folhasPeloXlrd(destino), QByteArray("Planilha1:3:pais Planilha2:2:Brasil"));
        // With an apostrophe delimiter the value keeps its comma and its apostrophes.
        const QString comApostrofo = pasta.filePath("apostrofo.xls");
        QCOMPARE(executar({"converter", kClientes, "--saida", "EXCEL", "--layout", kLayout, "--delimitador", "'", "-o",
                           comApostrofo})
                     .status,
                 0);
        const xls::FolhaLida apostrofo =
            xls::lerPrimeiraFolha(comApostrofo, QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(apostrofo.colunas, 5);
        QCOMPARE(apostrofo.texto(0, 4), QString("'1,5'"));
    }

    // -o X.xls adds a sheet on every run, as the window does; --substituir puts a new
    // workbook in its place, keeping its permissions. The message says which happened.
    void substituir_planilha()
    {
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("saida.xls");
        const QByteArray sobre = "plandora-lote: " + destino.toUtf8() + ": ";
        const QStringList args{"converter", kClientes, "--saida", "EXCEL", "--layout", kLayout, "-o", destino};
        Execucao e = executar(args);
        QCOMPARE(e.erro, sobre + "pasta de trabalho nova gravada (Planilha1).\n");
        e = executar(args);
        QCOMPARE(e.erro, sobre + "planilha acrescentada à pasta de trabalho (Planilha2).\n");
        QVERIFY(QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner));
        const QFile::Permissions permissoes = QFile::permissions(destino);
        e = executar(args + QStringList{"--substituir", "--incluir-campos"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.erro, sobre + "pasta de trabalho substituída por uma nova (Planilha1).\n");
        QCOMPARE(folhasPeloXlrd(destino), QByteArray("Planilha1:3:pais"));
        QCOMPARE(QFile::permissions(destino), permissoes);
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"saida.xls"});
    }

    // -o NAME.xlsx: a new .xlsx workbook each run, cells as text.
    void excel_xlsx()
    {
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("saida.xlsx");
        const QStringList args{"converter", kClientes, "--saida", "EXCEL", "--layout", kLayout, "-o", destino};
        QCOMPARE(executar(args).status, 0);
        const Execucao e = executar(args + QStringList{"--incluir-campos"});
        QCOMPARE(e.status, 0);
        QVERIFY(e.erro.contains(destino.toUtf8()));
        const xls::FolhaLida folha = xlsx::lerPrimeiraFolha(destino, QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(folha.nome, QString("Planilha1"));
        QCOMPARE(folha.colunas, 5);
        QCOMPARE(folha.linhas, 3);
        QCOMPARE(folha.texto(0, 0), QString("pais"));
        QCOMPARE(folha.texto(1, 4), QString("1,5"));
        QCOMPARE(folha.texto(2, 2), QString("O'BRIEN"));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saida.xlsx"});
    }

    // More rows than one .xlsx sheet holds: only with --dividir-planilhas, split as for .xls.
    void xlsx_grande_so_dividido()
    {
        QTemporaryDir pasta;
        QByteArray linhas = "n\n";
        for (int i = 1; i <= 1048580; ++i)
            linhas += QByteArray::number(i) + '\n';
        const QString entrada = gravarArquivo(pasta.filePath("grande.csv"), linhas);
        const QString destino = pasta.filePath("grande.xlsx");
        const QStringList args{"converter", entrada, "--saida", "EXCEL", "--incluir-campos", "-o", destino};
        Execucao e = executar(args);
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.contains("1.048.576"));
        QVERIFY(!QFile::exists(destino));
        e = executar(args + QStringList{"--dividir-planilhas"});
        QCOMPARE(e.status, 0);
        QVERIFY(e.erro.contains("Planilha1, Planilha2"));
        // 1,048,581 rows: 1,048,576 in the first sheet, the header and the other 5 in the second.
        QProcess p;
        p.start("/usr/bin/python3", {"-c",
                                     "import sys,openpyxl;b=openpyxl.load_workbook(sys.argv[1],read_only=True);"
                                     "s=b.worksheets[1];print(b.sheetnames,b.worksheets[0].max_row,"
                                     "[r[0] for r in s.iter_rows(values_only=True)])",
                                     destino});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(
            p.readAllStandardOutput().trimmed(),
            QByteArray(
                "['Planilha1', 'Planilha2'] 1048576 ['n', '1048576', '1048577', '1048578', '1048579', '1048580']"));
    }

    // A write that fails midway (the file size limit) reports it and leaves the file that
    // was there as it was.
    void gravacao_que_falha_preserva_o_anterior_data()
    {
        QTest::addColumn<QString>("saida");
        QTest::newRow("texto") << "TEXT";
        QTest::newRow("planilha") << "EXCEL";
    }
    void gravacao_que_falha_preserva_o_anterior()
    {
        QFETCH(QString, saida);
        QTemporaryDir pasta;
        QByteArray linhas = "n\n";
        for (int i = 0; i < 20000; ++i)
            linhas += "um valor qualquer " + QByteArray::number(i) + '\n';
        const QString entrada = gravarArquivo(pasta.filePath("grande.csv"), linhas);
        const QString destino = pasta.filePath("saida");
        QCOMPARE(executar({"converter", kClientes, "--saida", saida, "-o", destino}).status, 0);
        const QByteArray anterior = lerArquivo(destino);
        QProcess processo;
        processo.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"", PLANDORA_LOTE, "converter",
                                   entrada, "--saida", saida, "-o", destino});
        QVERIFY(processo.waitForFinished(120000));
        QCOMPARE(processo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(processo.exitCode(), 1);
        const QByteArray erro = processo.readAllStandardError();
        QVERIFY2(erro.startsWith("plandora-lote: " + destino.toUtf8() + ": "), erro.constData());
        QCOMPARE(lerArquivo(destino), anterior);
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), (QStringList{"grande.csv", "saida"}));
    }

    void excel_grande_so_dividido()
    {
        QTemporaryDir pasta;
        QByteArray linhas = "n\n";
        for (int i = 1; i <= 70000; ++i)
            linhas += QByteArray::number(i) + '\n';
        const QString entrada = gravarArquivo(pasta.filePath("grande.csv"), linhas);
        const QString destino = pasta.filePath("grande.xls");
        const QStringList args{"converter", entrada, "--saida", "EXCEL", "--incluir-campos", "-o", destino};
        Execucao e = executar(args);
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.contains("--dividir-planilhas"));
        QVERIFY(!QFile::exists(destino));
        e = executar(args + QStringList{"--dividir-planilhas"});
        QCOMPARE(e.status, 0);
        QVERIFY(e.erro.contains("Planilha1, Planilha2"));
        // 70,001 rows: 65,536 in the first sheet, the header and the other 4,465 in the second.
        QCOMPARE(folhasPeloXlrd(destino), QByteArray("Planilha1:65536:n Planilha2:4466:n"));
    }
};

QTEST_APPLESS_MAIN(TesteConverter)
#include "teste_converter.moc"
