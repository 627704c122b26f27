// plandora-lote over nested XML and JSON: --registro, --levar, several files and folders.
#include "execucao_lote.h"

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

using Linhas = QList<QStringList>;

// converter's text output (Windows-1252, CR LF) with "|" between fields; a field in
// double quotes has its quotes doubled inside.
Linhas linhasDoTexto(const QByteArray &saida)
{
    // The converter's text comes as Windows-1252 bytes, so they are decoded with that codec rather
    // than read as UTF-8, or accented fields would differ from the grade rows.
    QStringDecoder cp1252("windows-1252");
    const QString texto = cp1252(saida);
    Linhas linhas;
    // SkipEmptyParts drops the empty piece after the final CR LF, and any blank line, so each
    // element is one data or header row.
    for (const QString &linha : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList celulas;
        QString celula;
        bool citado = false;
        // A quote toggles quoted mode, and "|" splits cells only outside quotes. For example,
        // "a""b"|c gives the cells a"b and c.
        for (qsizetype i = 0; i < linha.size(); ++i) {
            const QChar c = linha[i];
            // A doubled quote counts as one literal quote only inside a quoted field; outside
            // quotes the two marks just toggle twice and add nothing.
            if (citado && c == '"' && i + 1 < linha.size() && linha[i + 1] == '"')
                celula += c, ++i;
            else if (c == '"')
                citado = !citado;
            else if (c == '|' && !citado)
                celulas << celula, celula.clear();
            else
                celula += c;
        }
        // The cell after the last separator is appended here, so a line with n separators gives
        // n+1 cells, and a trailing "|" gives an empty last cell.
        linhas << (celulas << celula);
    }
    return linhas;
}

} // namespace

// The temporary folder is shared by the slots: mesNumaPasta builds its "mes" folder in it and
// recusas_data writes quebrada.xml there. It lives as long as the test object.
class TesteRegistrosLote : public QObject {
    Q_OBJECT
    QTemporaryDir pasta;

private slots:
    // The same rows from grade and from converter, for the same record path.
    void gradeEConverterIguais_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QStringList>("opcoes");
        QTest::addColumn<int>("registros");
        // Each row gives the record count expected. The test adds one for the header, so two det
        // items must yield three rows.
        QTest::newRow("NF-e items with carried fields")
            << fixture("xml/nfe_dois_itens.xml")
            << QStringList{"--registro", "NFe/infNFe/det", "--levar", "NFe/infNFe/ide/nNF,NFe/infNFe/emit/CNPJ"} << 2;
        QTest::newRow("NF-e of fifty items") << fixture("xml/nfe_cinquenta_itens.xml")
                                             << QStringList{"--registro", "NFe/infNFe/det"} << 50;
        // With infNFe itself as the record, fifty items fold into a single row for the one
        // invoice.
        QTest::newRow("whole invoices, their repeated items numbered")
            << fixture("xml/nfe_cinquenta_itens.xml") << QStringList{"--registro", "NFe/infNFe"} << 1;
        QTest::newRow("procNFe wrapper")
            << fixture("xml/procnfe.xml")
            << QStringList{"--registro", "nfeProc/NFe/infNFe/det", "--levar", "nfeProc/NFe/infNFe/@Id"} << 1;
        QTest::newRow("NFC-e with comments") << fixture("xml/nfce_comentarios.xml")
                                             << QStringList{"--registro", "NFe/infNFe/det"} << 3;
        QTest::newRow("JSON API answer") << fixture("json/api_resultados.json")
                                         << QStringList{"--registro", "resultados", "--levar", "total"} << 3;
    }

    void gradeEConverterIguais()
    {
        QFETCH(QString, arquivo);
        QFETCH(QStringList, opcoes);
        QFETCH(int, registros);
        // grade is the reference, so it must finish with status 0 and write nothing to stderr. For
        // converter, only the status is checked.
        const Execucao grade = executar(QStringList{"grade", arquivo} + opcoes);
        QCOMPARE(grade.erro, QByteArray());
        QCOMPARE(grade.status, 0);
        const Execucao texto = executar(QStringList{"converter", arquivo, "--saida", "TEXT", "--separador", "|",
                                                    "--incluir-campos"} + opcoes);
        QCOMPARE(texto.status, 0);
        // The grade output, parsed into rows, is what the text output must match.
        const Linhas linhas = LinhasJson(grade.saida);
        // One header row plus one per record; the fifty-item invoice must give 51 rows.
        QCOMPARE(linhas.size(), registros + 1);
        // The comparison is cell by cell and row by row, so converter must emit the same header
        // (through --incluir-campos) and the same field order as grade.
        QCOMPARE(linhasDoTexto(texto.saida), linhas);
    }

    // A month of invoices, one per file, into one output with the file of each row.
    void mesNumaPasta()
    {
        const QByteArray modelo = lerArquivo(fixture("xml/procnfe.xml"));
        QDir(pasta.path()).mkdir("mes");
        for (int dia = 1; dia <= 3; ++dia) {
            QByteArray nota = modelo;
            // The template's number 900 becomes 901, 902 and 903. If the fixture lacked that exact
            // text, replace would change nothing and the checks on the nNF column would fail.
            nota.replace("<nNF>900</nNF>", "<nNF>90" + QByteArray::number(dia) + "</nNF>");
            gravarArquivo(pasta.filePath(QStringLiteral("mes/nfe_%1.xml").arg(dia)), nota);
        }
        // A non-XML file sits among the invoices. The status 0 and the four rows expected show it
        // adds no row and stops nothing.
        gravarArquivo(pasta.filePath("mes/leia-me.txt"), "não é uma nota");
        const Execucao e =
            executar({"converter", pasta.filePath("mes"), "--registro", "nfeProc/NFe/infNFe/det", "--levar",
                      "nfeProc/NFe/infNFe/ide/nNF", "--nome-do-arquivo", "--saida", "TEXT", "--separador", "|",
                      "--incluir-campos"});
        QCOMPARE(e.status, 0);
        const Linhas linhas = linhasDoTexto(e.saida);
        QCOMPARE(linhas.size(), 4);
        // The first three columns are the file name, the carried nNF and the item's @nItem
        // attribute.
        QCOMPARE(linhas[0].mid(0, 3), (QStringList{"arquivo", "nfeProc/NFe/infNFe/ide/nNF", "@nItem"}));
        // Each invoice has one det item, so every row carries item "1". The file column holds only
        // the file name, without the folder.
        for (int dia = 1; dia <= 3; ++dia)
            QCOMPARE(linhas[dia].mid(0, 3), (QStringList{QStringLiteral("nfe_%1.xml").arg(dia),
                                                         QStringLiteral("90%1").arg(dia), "1"}));
        // Files named one by one give the same rows.
        const Execucao arquivos =
            executar({"converter", pasta.filePath("mes/nfe_1.xml"), pasta.filePath("mes/nfe_2.xml"),
                      pasta.filePath("mes/nfe_3.xml"), "--registro", "nfeProc/NFe/infNFe/det", "--levar",
                      "nfeProc/NFe/infNFe/ide/nNF", "--nome-do-arquivo", "--saida", "TEXT", "--separador", "|",
                      "--incluir-campos"});
        // The outputs must be byte for byte equal, so reading the folder yields the files in the
        // same order as naming nfe_1 to nfe_3.
        QCOMPARE(arquivos.saida, e.saida);
    }

    void recusas_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        const QString nota = fixture("xml/nfe_dois_itens.xml");
        // The data shows the two status codes in use: 2 for option combinations that are refused,
        // 1 for input that does not fit.
        QTest::newRow("--levar without --registro")
            << QStringList{"grade", nota, "--levar", "NFe/infNFe/ide/nNF"} << 2 << "--levar precisa de --registro";
        QTest::newRow("several files without --registro")
            << QStringList{"converter", nota, nota, "--saida", "TEXT"} << 2
            << "vários arquivos, --levar e --nome-do-arquivo precisam de --registro";
        QTest::newRow("record path nowhere")
            << QStringList{"grade", nota, "--registro", "NFe/infNFe/item"} << 1
            << "O caminho de registro \"NFe/infNFe/item\" não ocorre no arquivo.";
        QTest::newRow("carried path nowhere in any file")
            << QStringList{"converter", nota, nota, "--registro", "NFe/infNFe/det", "--levar", "NFe/x", "--saida",
                           "TEXT"}
            << 1 << "O caminho \"NFe/x\", levado para cada registro, não ocorre em nenhum dos arquivos.";
        // gravarArquivo returns the path it wrote, so the broken file goes straight into the
        // argument list. Only the "quebrada.xml: " prefix of the message is checked.
        QTest::newRow("a file not well formed among several is named")
            << QStringList{"converter", nota, gravarArquivo(pasta.filePath("quebrada.xml"), "<NFe><infNFe>"),
                           "--registro", "NFe/infNFe/det", "--saida", "TEXT"}
            << 1 << "quebrada.xml: ";
        // --formato TEXT makes the JSON file be read as a flat format, which a record path
        // refuses.
        QTest::newRow("a flat format") << QStringList{"grade", fixture("json/api_resultados.json"), "--formato",
                                                      "TEXT", "--registro", "resultados"}
                                       << 1 << "Só arquivos XML e JSON são lidos por um caminho de registro.";
    }

    void recusas()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        const Execucao e = executar(argumentos);
        QCOMPARE(e.status, status);
        // A refusal writes nothing to stdout.
        QCOMPARE(e.saida, QByteArray());
        // The message need only occur somewhere in stderr. The whole stderr is printed if it does
        // not.
        QVERIFY2(QString::fromUtf8(e.erro).contains(mensagem), e.erro.constData());
    }

    // The mapping table is built from the flattened names, as for any input.
    void layoutDosCaminhos()
    {
        const Execucao e = executar({"layout", fixture("json/api_resultados.json"), "--registro", "resultados"});
        QCOMPARE(e.status, 0);
        // Nested names are flattened with "/" and each line of the layout ends in CR LF.
        QVERIFY(e.saida.contains("0,3,endereco/cidade\r\n"));
        // A repeated element gets a bracketed index in its flattened name.
        QVERIFY(e.saida.contains("0,7,contatos[1]/tipo\r\n"));
    }
};

// A Q_OBJECT class inside a .cpp needs its moc output included, and the test runs under a
// QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TesteRegistrosLote)
#include "teste_registros_lote.moc"
