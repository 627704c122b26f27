// Grids saved as workbooks, read back by our reader and by xlrd.
#include "xls/erro_xls.h"
#include "xls/leitor_xls.h"
#include "processamento/planilha_saida.h"
#include "xlsx/escritor_xlsx.h"
#include "../apoio.h"

#include <QDir>
#include <algorithm>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Builds a grid with one spare row and column in front: row r, column c of the list goes to column
// c+1, row r+1, and the argument order is column then row. For example,
// {{"id","valor"},{"00042","1,5"}} gives 3 rows and 3 columns, with "00042" at column 1, row 2.
// The tests read the header back at sheet row 0, so the empty row and column are not written. An
// empty list gives a 1×1 grid.
GridDados grade(const QList<QStringList> &linhas)
{
    GridDados g;
    g.setRowCount(int(linhas.size()) + 1);
    g.setColumnCount(linhas.isEmpty() ? 1 : int(linhas[0].size()) + 1);
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas[r].size(); ++c)
            g.setCelula(c + 1, r + 1, linhas[r][c]);
    return g;
}

// Sheet names and the cells of the last sheet, as xlrd reads them.
QStringList lidoPeloXlrd(const QString &caminho)
{
    // Runs python3 with the script passed through -c, and the path arrives as sys.argv[1]. The
    // output has one line of sheet names joined by '|', then one '|'-joined line per row of the
    // last sheet.
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, xlrd\n"
                                      "b = xlrd.open_workbook(sys.argv[1])\n"
                                      "print('|'.join(b.sheet_names()))\n"
                                      "s = b.sheet_by_index(b.nsheets - 1)\n"
                                      "for r in range(s.nrows): print('|'.join(str(v) for v in s.row_values(r)))\n",
                                      caminho});
    // Waits at most 60 seconds. If python3 or xlrd is missing, the output is empty and the
    // comparisons fail instead of the test hanging.
    python.waitForFinished(60000);
    // SkipEmptyParts drops the empty piece after the final newline. A row whose only cell is empty
    // would vanish too, but a row with an empty second cell still prints as "text|".
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// What a caller's progress throws to stop a save.
struct Interrupcao {};
} // namespace

class TestePlanilhaSaida : public QObject {
    Q_OBJECT
private slots:
    // Each call on an existing path appends sheets instead of replacing them. One sheet, then one
    // more, then two more gives Planilha1 to Planilha4, and the last sheet holds the first grid
    // again.
    void nova_e_depois_acrescentada()
    {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("SaidaExcel.xls");
        const GridDados primeira = grade({{"id", "valor"}, {"00042", "1,5"}, {"Conceição", ""}});
        GravarGradesExcel(caminho, {&primeira});
        // "00042" keeps its leading zeros, which shows the cell is stored as text and not as a
        // number.
        const xls::FolhaLida lida = xls::lerPrimeiraFolha(caminho, QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(lida.linhas, 3);
        QCOMPARE(lida.texto(1, 0), QString("00042"));
        QCOMPARE(lida.texto(2, 0), QString("Conceição"));

        const GridDados segunda = grade({{"x"}});
        GravarGradesExcel(caminho, {&segunda});
        GravarGradesExcel(caminho, {&segunda, &primeira});
        const QStringList xlrd = lidoPeloXlrd(caminho);
        QCOMPARE(xlrd.value(0), QString("Planilha1|Planilha2|Planilha3|Planilha4"));
        // xlrd prints "1,5", where a numeric cell would print as 1.5, so the value went in as
        // text. The empty cell comes out as nothing after the bar.
        QCOMPARE(xlrd.mid(1), QStringList({"id|valor", "00042|1,5", "Conceição|"}));
        // With the default locale, the first sheet still gives back "1,5" unchanged.
        QCOMPARE(xls::lerPrimeiraFolha(caminho, QLocale()).texto(1, 1), QString("1,5"));
    }

    void grade_grande_demais_nao_grava_nada()
    {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("SaidaExcel.xls");
        GridDados enorme;
        // The cell at row 70001 is beyond the 65536 rows an .xls (BIFF8) sheet can hold, so the
        // save must raise ErroXls.
        enorme.setRowCount(70002);
        enorme.setColumnCount(2);
        enorme.setCelula(1, 70001, "fim");
        QVERIFY_THROWS_EXCEPTION(xls::ErroXls, GravarGradesExcel(caminho, {&enorme}));
        // A refused save must not leave a file, even an empty one.
        QVERIFY(!QFile::exists(caminho));

        // Appending a good grid and a bad one leaves the workbook as it was.
        const GridDados boa = grade({{"a"}});
        GravarGradesExcel(caminho, {&boa});
        QFile arquivo(caminho);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QByteArray antes = arquivo.readAll();
        arquivo.close();
        // The good grid comes first in the list, yet the file must stay byte-for-byte as it was
        // before the call.
        QVERIFY_THROWS_EXCEPTION(xls::ErroXls, GravarGradesExcel(caminho, {&boa, &enorme}));
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), antes);
    }

    // A workbook of several sheets tells its progress sheet by sheet, in order; stopped by
    // the progress at the second sheet, it leaves no file behind and an older one whole.
    void progresso_por_planilha_data()
    {
        QTest::addColumn<QString>("escritor");
        QTest::newRow("xls nova") << "xls";
        QTest::newRow("xls acrescentada") << "xls+";
        QTest::newRow("xlsx") << "xlsx";
    }
    void progresso_por_planilha()
    {
        QFETCH(QString, escritor);
        QTemporaryDir pasta;
        // The "xls+" case writes to an .xls file that primeiraVez has already created, so the save
        // appends.
        const QString caminho = pasta.filePath(escritor == "xlsx" ? "SaidaExcel.xlsx" : "SaidaExcel.xls");
        QList<QStringList> linhas;
        for (int i = 0; i < 9000; ++i)
            linhas << QStringList{QString::number(i), "valor " + QString::number(i % 7)};
        const GridDados dados = grade(linhas);
        // Three sheets are built over the same grid, with b covering 3000 rows where a and c cover
        // 9000.
        const FolhaDaGrade a(dados, 1, 9000, 0), b(dados, 1, 3000, 0), c(dados, 1, 9000, 0);
        const std::vector<const xls::FonteFolha *> folhas{&a, &b, &c};
        const auto gravar = [&](const xls::ProgressoPasta &progresso) {
            if (escritor == "xlsx")
                xlsx::gravarPastaNova(caminho, folhas, progresso);
            else
                GravarFolhasExcel(caminho, folhas, progresso);
        };
        // Empties the folder so each half starts clean. For "xls+" it writes an existing workbook
        // first, so an interrupted append must leave that file whole.
        const auto primeiraVez = [&] {
            QDir(pasta.path()).removeRecursively();
            QDir().mkpath(pasta.path());
            if (escritor == "xls+")
                GravarGradesExcel(caminho, {&dados});
        };

        primeiraVez();
        QList<int> planilhas, porMil;
        // The callback receives the sheet number, the sheet total and a per-mille value.
        gravar([&](int folha, int total, int p) {
            QCOMPARE(total, 3);
            planilhas << folha;
            porMil << p;
        });
        // Collapses runs of the same sheet number, so the order check sees each sheet once.
        planilhas.erase(std::unique(planilhas.begin(), planilhas.end()), planilhas.end());
        QCOMPARE(planilhas, (QList<int>{1, 2, 3}));
        // The sortedness check spans all three sheets, so the per-mille value must grow over the
        // whole workbook and not restart at each sheet.
        QVERIFY(std::is_sorted(porMil.begin(), porMil.end()));
        // More than 6 reports means the writer reports more than twice per sheet on average,
        // always within 0 to 1000.
        QVERIFY(porMil.size() > 6 && porMil.first() >= 0 && porMil.last() <= 1000);

        primeiraVez();
        // Hidden files are listed too, so a leftover temporary file from the stopped save would
        // show up in the comparison.
        const QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray antes = lerArquivo(caminho);
        QVERIFY_THROWS_EXCEPTION(Interrupcao, gravar([](int folha, int, int) {
                                     if (folha == 2)
                                         throw Interrupcao{};
                                 }));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), arquivos);
        QCOMPARE(lerArquivo(caminho), antes);
    }
};

QTEST_APPLESS_MAIN(TestePlanilhaSaida)
#include "teste_planilha_saida.moc"
