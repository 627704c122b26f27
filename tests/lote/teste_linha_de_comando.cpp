// plandora-lote's manners on the command line: help and version, and standard input and
// output standing for files so that it works in a pipe.
#include "execucao_lote.h"
#include "xls/leitor_xls.h"
#include "../apoio.h"

#include <QTemporaryDir>
#include <QTest>

class TesteLinhaDeComando : public QObject {
    Q_OBJECT
private slots:
    void ajuda_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("depois de --locale") << QStringList{"--locale", "pt_BR", "--help"};
        QTest::newRow("grade --help") << QStringList{"grade", "--help"};
        QTest::newRow("converter com opcoes e -h") << QStringList{"converter", "x.csv", "--saida", "TEXT", "-h"};
        QTest::newRow("formatar --help") << QStringList{"formatar", "--help"};
    }
    void ajuda()
    {
        QFETCH(QStringList, argumentos);
        const Execucao e = executar(argumentos);
        QCOMPARE(e.status, 0);
        QCOMPARE(e.erro, QByteArray());
        QVERIFY(e.saida.startsWith("uso: plandora-lote"));
        QVERIFY(e.saida.contains("plandora-lote converter ARQUIVO"));
    }

    void versao()
    {
        const Execucao e = executar({"--version"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.erro, QByteArray());
        QCOMPARE(e.saida, QByteArray("plandora-lote " PLANDORA_VERSAO "\n"));
    }

    void argumento_errado_vai_para_a_saida_de_erros()
    {
        for (const QStringList &errados : {QStringList{"--ajuda"}, QStringList{"grade", "--socorro"}, QStringList{}}) {
            const Execucao e = executar(errados);
            QCOMPARE(e.status, 2);
            QCOMPARE(e.saida, QByteArray());
            QVERIFY(e.erro.contains("uso: plandora-lote"));
        }
        // A value of formatar is text, even one that looks like an option.
        const Execucao valor = executar({"formatar", ">", "-h"});
        QCOMPARE(valor.status, 0);
        QCOMPARE(valor.saida, QByteArray("-H\n"));
    }

    void entrada_padrao_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<QByteArray>("esperado");
        const QByteArray csv = "nome;cidade\nAna;Belém\n";
        QTest::newRow("grade, TEXT sem --formato")
            << QStringList{"grade", "-"} << csv << QByteArray("[\"nome\",\"cidade\"]\n[\"Ana\",\"Belém\"]\n");
        QTest::newRow("grade, JSON") << QStringList{"grade", "-", "--formato", "JSON"} << QByteArray("[{\"a\":1}]")
                                     << QByteArray("[\"a\"]\n[\"1\"]\n");
        QTest::newRow("converter para -o -")
            << QStringList{"converter", "-", "--saida", "TEXT", "--delimitador", "'", "-o", "-"} << csv
            << QByteArray("'Ana','Bel\xE9m'\r\n");
        QTest::newRow("converter direto com layout")
            << QStringList{"converter", "-",           "--saida", "SQL",      "--tabela",
                           "clientes",  "--separador", ";",       "--layout", fixture("converter/layout_clientes.txt")}
            << lerArquivo(fixture("converter/clientes.csv")) << lerArquivo(fixture("converter/esperado_sql.sql"));
        QTest::newRow("layout") << QStringList{"layout", "-"} << csv << QByteArray("5,3\r\ncw 0,150\r\n");
    }
    void entrada_padrao()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QByteArray, entrada);
        QFETCH(QByteArray, esperado);
        const Execucao e = executar(argumentos, {}, {}, entrada);
        QCOMPARE(e.erro, QByteArray());
        QCOMPARE(e.status, 0);
        QCOMPARE(e.saida.left(esperado.size()), esperado);
    }

    // A workbook is binary: it goes through the pipe whole, in and out.
    void planilha_pelo_cano()
    {
        const Execucao lida = executar({"grade", "-", "--formato", "EXCEL"}, {"LC_ALL=pt_BR.UTF-8"}, {},
                                       lerArquivo(fixture("xls/xlwt_1904.xls")));
        QCOMPARE(lida.status, 0);
        QVERIFY(lida.saida.startsWith("[\"01/01/1904 00:00\",\"sexta-feira 1 janeiro 1904\",\"0\"]\n"));

        const Execucao gravada = executar({"converter", "-", "--saida", "EXCEL", "--incluir-campos", "-o", "-"}, {}, {},
                                          "nome,valor\nAna,\"5,5\"\n");
        QCOMPARE(gravada.status, 0);
        QCOMPARE(gravada.erro, QByteArray());
        QTemporaryDir pasta;
        const QString arquivo = gravarArquivo(pasta.filePath("saida.xls"), gravada.saida);
        const xls::FolhaLida folha = xls::lerPrimeiraFolha(arquivo, QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(folha.linhas, 2);
        QCOMPARE(folha.texto(1, 0), QString("Ana"));
        QCOMPARE(folha.texto(1, 1), QString("5,5"));
    }

    void entrada_padrao_invalida_e_erro()
    {
        const Execucao vazia = executar({"grade", "-"});
        QCOMPARE(vazia.status, 1);
        QVERIFY(vazia.erro.contains("File is empty"));
        const Execucao naoPlanilha = executar({"grade", "-", "--formato", "EXCEL"}, {}, {}, "a,b\n");
        QCOMPARE(naoPlanilha.status, 1);
        QVERIFY(naoPlanilha.erro.startsWith("Ocorreu um erro ao tentar processar o arquivo EXCEL."));
    }
};

QTEST_GUILESS_MAIN(TesteLinhaDeComando)
#include "teste_linha_de_comando.moc"
