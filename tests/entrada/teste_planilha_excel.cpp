// A workbook into the input grid: .xlsx like .xls, told apart by the bytes; texts trimmed
// with CR LF line breaks; merges and sizes (scaled by the zoom) on the grid's look.
#include "../apoio.h"
#include "entrada/erro_entrada.h"
#include "grade_teste.h"
#include "entrada/planilha_excel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QLocale kPtBr(QLocale::Portuguese, QLocale::Brazil);
} // namespace

class TestePlanilhaExcel : public QObject {
    Q_OBJECT
private slots:
    void xlsxNaGrade()
    {
        // Named .xls, the bytes are a zip package: read as .xlsx.
        QTemporaryDir pasta;
        const QString copia = pasta.filePath(QStringLiteral("pasta.xls"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("xlsx/feita_a_mao.xlsx")), copia));
        GridDados grade;
        CarregarPlanilhaExcel(grade, copia, kPtBr);
        const Linhas linhas = conteudo(grade);
        QCOMPARE(linhas.size(), 6);
        QCOMPARE(linhas[0],
                 (QStringList{"simples", "negrito e normal", "漢字", "quebra\r\n com escape e _x0041_ literal"}));
        QCOMPARE(linhas[2], (QStringList{"fórmula", "#DIV/0!", "VERDADEIRO", "42"}));
        QCOMPARE(linhas[5][2], QString()); // covered by the merge C5:D6
        const AparenciaGrade &a = grade.aparencia();
        QCOMPARE(a.mesclagens.size(), std::size_t(1));
        QCOMPARE(a.mesclagens[0].coluna, 3);
        QCOMPARE(a.mesclagens[0].linha, 5);
        QCOMPARE(a.alturasLinhas.at(6), 32);    // 30 points at 80%
        QCOMPARE(a.largurasColunas.at(2), 116); // 20 characters at 80%
    }

    // The same range merged thousands of times goes over the grid once, not each time.
    void mesclagensSobrepostasNaoTravam()
    {
        GridDados grade;
        QElapsedTimer relogio;
        relogio.start();
        CarregarPlanilhaExcel(grade, fixture(QStringLiteral("xlsx/hostis/mesclagens_sobrepostas.xlsx")), kPtBr);
        QVERIFY(relogio.elapsed() < 10000);
        QCOMPARE(grade.rowCount(), 2001);
        QCOMPARE(grade.aparencia().mesclagens.size(), std::size_t(1));
    }

    void pacoteHostilRecusado()
    {
        GridDados grade;
        try {
            CarregarPlanilhaExcel(grade, fixture(QStringLiteral("xlsx/hostis/bomba_razao.xlsx")), kPtBr);
            QFAIL("a pasta foi lida");
        } catch (const ErroEntrada &erro) {
            QVERIFY2(erro.mensagem().contains(QStringLiteral("compactação fora de qualquer proporção")),
                     qPrintable(erro.mensagem()));
        }
    }
};

QTEST_GUILESS_MAIN(TestePlanilhaExcel)
#include "teste_planilha_excel.moc"
