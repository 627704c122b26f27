// plandora-lote layout and converter end to end: fixtures in, the bytes of the output out.
#include "execucao_lote.h"
#include "leitor_xls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
const QString kClientes = fixture("converter/clientes.csv");
const QString kLayout = fixture("converter/layout_clientes.txt");

// Sheets of a workbook and their row counts, as xlrd sees them.
QByteArray folhasPeloXlrd(const QString &caminho)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", "import sys,xlrd;b=xlrd.open_workbook(sys.argv[1]);"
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
        QCOMPARE(e.saida, conteudo(fixture(esperado)));
        // -o gets the same bytes.
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("saida");
        const Execucao arquivo = executar(QStringList{"converter", kClientes, "-o", destino} + argumentos);
        QCOMPARE(arquivo.status, 0);
        QVERIFY(arquivo.erro.startsWith("Arquivo salvo com sucesso em: "));
        QCOMPARE(conteudo(destino), e.saida);
    }

    void layout_ida_e_volta()
    {
        QTemporaryDir pasta;
        const Execucao layout = executar({"layout", kClientes});
        QCOMPARE(layout.status, 0);
        QVERIFY(layout.saida.startsWith("5,6\r\ncw 0,150\r\n"));
        QVERIFY(layout.saida.contains("\r\n2,3,São Paulo\r\n"));
        // With a byte-order mark, as some editors save it.
        QFile arquivo(pasta.filePath("layout.txt"));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("\xEF\xBB\xBF" + layout.saida);
        arquivo.close();
        const Execucao comLayout = executar({"converter", kClientes, "--saida", "TEXT", "--layout", arquivo.fileName()});
        const Execucao semLayout = executar({"converter", kClientes, "--saida", "TEXT"});
        QCOMPARE(comLayout.status, 0);
        QCOMPARE(comLayout.saida, semLayout.saida);
    }

    void caractere_fora_da_pagina_vai_em_utf8_com_bom()
    {
        QTemporaryDir pasta;
        QFile entrada(pasta.filePath("grego.csv"));
        QVERIFY(entrada.open(QIODevice::WriteOnly));
        entrada.write("letra,euro\nΩ,€\n");
        entrada.close();
        Execucao e = executar({"converter", entrada.fileName(), "--saida", "TEXT"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida, QByteArray("\xEF\xBB\xBFΩ,€\r\n"));
        const QString destino = pasta.filePath("saida.txt");
        e = executar({"converter", entrada.fileName(), "--saida", "TEXT", "-o", destino});
        QVERIFY(e.erro.contains("UTF-8"));
    }

    void erros()
    {
        QTemporaryDir pasta;
        // A mask the value cannot take ends the run with the mask's message.
        QFile layout(pasta.filePath("layout.txt"));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("5,2\r\n0,1,nome\r\n1,1,nome\r\n3,1,[0.00]\r\n");
        layout.close();
        Execucao e = executar({"converter", kClientes, "--saida", "TEXT", "--layout", layout.fileName()});
        QCOMPARE(e.status, 1);
        QCOMPARE(e.saida, QByteArray());
        QVERIFY(!e.erro.isEmpty());
        // A mapping row whose field is gone, before rows that are not, in a table longer
        // than the grid is wide: the ordering is refused.
        QVERIFY(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
        layout.write("5,4\r\n0,1,sumiu\r\n0,2,id\r\n0,3,nome\r\n");
        layout.close();
        e = executar({"converter", kClientes, "--saida", "SQL", "--layout", layout.fileName()});
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.contains("ordenar as colunas"));
        e = executar({"converter", kClientes, "--saida", "SQL", "--layout", pasta.filePath("nao-existe")});
        QCOMPARE(e.status, 1);
        e = executar({"converter", pasta.filePath("nao-existe.csv"), "--saida", "SQL"});
        QCOMPARE(e.status, 1);
        QVERIFY(e.erro.startsWith("Ocorreu um erro ao tentar processar o arquivo TEXTO."));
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
    }

    void excel_grande_so_dividido()
    {
        QTemporaryDir pasta;
        QFile entrada(pasta.filePath("grande.csv"));
        QVERIFY(entrada.open(QIODevice::WriteOnly));
        entrada.write("n\n");
        for (int i = 1; i <= 70000; ++i)
            entrada.write(QByteArray::number(i) + '\n');
        entrada.close();
        const QString destino = pasta.filePath("grande.xls");
        const QStringList args{"converter", entrada.fileName(), "--saida", "EXCEL", "--incluir-campos", "-o", destino};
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
