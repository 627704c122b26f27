// Grids saved as workbooks, read back by our reader and by xlrd.
#include "xls/erro_xls.h"
#include "xls/leitor_xls.h"
#include "processamento/planilha_saida.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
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
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, xlrd\n"
                                      "b = xlrd.open_workbook(sys.argv[1])\n"
                                      "print('|'.join(b.sheet_names()))\n"
                                      "s = b.sheet_by_index(b.nsheets - 1)\n"
                                      "for r in range(s.nrows): print('|'.join(str(v) for v in s.row_values(r)))\n",
                                      caminho});
    python.waitForFinished(60000);
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

class TestePlanilhaSaida : public QObject {
    Q_OBJECT
private slots:
    void nova_e_depois_acrescentada()
    {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("SaidaExcel.xls");
        const GridDados primeira = grade({{"id", "valor"}, {"00042", "1,5"}, {"Conceição", ""}});
        GravarGradesExcel(caminho, {&primeira});
        const xls::FolhaLida lida = xls::lerPrimeiraFolha(caminho, QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(lida.linhas, 3);
        QCOMPARE(lida.texto(1, 0), QString("00042"));
        QCOMPARE(lida.texto(2, 0), QString("Conceição"));

        const GridDados segunda = grade({{"x"}});
        GravarGradesExcel(caminho, {&segunda});
        GravarGradesExcel(caminho, {&segunda, &primeira});
        const QStringList xlrd = lidoPeloXlrd(caminho);
        QCOMPARE(xlrd.value(0), QString("Planilha1|Planilha2|Planilha3|Planilha4"));
        QCOMPARE(xlrd.mid(1), QStringList({"id|valor", "00042|1,5", "Conceição|"}));
        QCOMPARE(xls::lerPrimeiraFolha(caminho, QLocale()).texto(1, 1), QString("1,5"));
    }

    void grade_grande_demais_nao_grava_nada()
    {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("SaidaExcel.xls");
        GridDados enorme;
        enorme.setRowCount(70002);
        enorme.setColumnCount(2);
        enorme.setCelula(1, 70001, "fim");
        QVERIFY_THROWS_EXCEPTION(xls::ErroXls, GravarGradesExcel(caminho, {&enorme}));
        QVERIFY(!QFile::exists(caminho));

        // Appending a good grid and a bad one leaves the workbook as it was.
        const GridDados boa = grade({{"a"}});
        GravarGradesExcel(caminho, {&boa});
        QFile arquivo(caminho);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QByteArray antes = arquivo.readAll();
        arquivo.close();
        QVERIFY_THROWS_EXCEPTION(xls::ErroXls, GravarGradesExcel(caminho, {&boa, &enorme}));
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), antes);
    }
};

QTEST_APPLESS_MAIN(TestePlanilhaSaida)
#include "teste_planilha_saida.moc"
