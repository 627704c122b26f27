// What the tables show fits what they hold: the mapping table's captions are never cut at
// the sizes the window is used at, and the input and output grids open with their columns
// as wide as their values, a workbook's narrow columns included.
#include "app/dialogos_roteirizados.h"
#include "app/janela_principal.h"
#include "app/regras_layout.h"
#include "janela_de_teste.h"
#include "../apoio.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QProcess>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

void assentar()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Every value of the first rows of the view shows whole, or the column has the widest
// width a fit gives.
void conferirColunas(QTableView *vista, const QString &qual)
{
    const QFontMetrics metricas(vista->font());
    QAbstractItemModel *m = vista->model();
    for (int c = 0; c < m->columnCount(); ++c)
        for (int r = 0; r < std::min(m->rowCount(), 20); ++r) {
            const QString texto = m->index(r, c).data().toString();
            const int precisa = std::min(metricas.horizontalAdvance(texto) + 6, RegrasLayout::kLarguraMaximaColuna);
            QVERIFY2(vista->columnWidth(c) >= precisa,
                     qPrintable(QStringLiteral("%1: \"%2\" in %3 px").arg(qual, texto).arg(vista->columnWidth(c))));
        }
}

} // namespace

class TesteCabecalhosJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

private slots:
    void initTestCase() { qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8()); }
    void init() { janela = AbrirJanelaDeTeste(dialogos); }
    void cleanup() { janela.reset(); }

    void legendas_inteiras_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<bool>("semEntrada"); // the input panel hidden: the table has the whole width
        QTest::newRow("1600x1000") << QSize(1600, 1000) << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        QTest::newRow("900x600") << QSize(900, 600) << false;
        QTest::newRow("900x600, só a saída") << QSize(900, 600) << true;
    }
    void legendas_inteiras()
    {
        QFETCH(QSize, tamanho);
        QFETCH(bool, semEntrada);
        janela->resize(tamanho);
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), "id,nome\n1,Ana\n"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        janela->ButtonSaidaTextClick();
        janela->CheckBoxExibirPanelEntrada->setChecked(!semEntrada);
        assentar();

        QHeaderView *cabecalho = janela->GridConfigDadosSaida->horizontalHeader();
        const QFontMetrics metricas(cabecalho->font());
        const int margem = cabecalho->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho);
        // A smaller font is the last resort, and never much smaller.
        QVERIFY(cabecalho->font().pointSizeF() >= 0.79 * janela->GridConfigDadosSaida->font().pointSizeF());
        int direita = 0;
        for (int c = 0; c < 5; ++c) {
            const QString exibido =
                janela->GridConfigDadosSaida->model()->headerData(c, Qt::Horizontal).toString();
            const QStringList linhas = exibido.split(QLatin1Char('\n'));
            QCOMPARE(linhas.join(QLatin1Char(' ')), janela->tabelaConfig().celula(c, 0));
            for (const QString &linha : linhas)
                QVERIFY2(metricas.horizontalAdvance(linha) + 2 * margem <= cabecalho->sectionSize(c),
                         qPrintable(QStringLiteral("\"%1\" in %2 px").arg(linha).arg(cabecalho->sectionSize(c))));
            QVERIFY2(linhas.size() * metricas.height() <= cabecalho->height(), qPrintable(exibido));
            direita = cabecalho->sectionViewportPosition(c) + cabecalho->sectionSize(c);
        }
        // All five in sight, the last reaching the table's edge.
        QCOMPARE(direita, janela->GridConfigDadosSaida->viewport()->width());
    }

    void colunas_mostram_os_valores()
    {
        // A workbook whose columns are narrower than its values (xlwt sets the widths).
        const QString planilha = pasta.filePath("estreita.xls");
        QProcess xlwt;
        xlwt.start("/usr/bin/python3",
                   {"-c",
                    "import sys,xlwt\n"
                    "b=xlwt.Workbook(encoding='utf-8');s=b.add_sheet('Dados')\n"
                    "for r,l in enumerate([['nome','nascimento','obs'],"
                    "['João da Silva Pereira','15/03/2026','x'*300],['Ana','01/01/2000','curta']]):\n"
                    "  for c,v in enumerate(l): s.write(r,c,v)\n"
                    "for c in range(3): s.col(c).width=900\n"
                    "b.save(sys.argv[1])\n",
                    planilha});
        QVERIFY(xlwt.waitForFinished(30000));
        QCOMPARE(xlwt.exitCode(), 0);
        dialogos.arquivos.enqueue(planilha);
        janela->ButtonEntradaExcelClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        assentar();
        conferirColunas(janela->TMSFNCSpreadGridEntrada, QStringLiteral("entrada"));

        janela->ButtonSaidaExcelClick();
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        assentar();
        QCOMPARE(janela->gradeSaida().celula(1, 2), QString::fromUtf8("João da Silva Pereira"));
        conferirColunas(janela->TMSFNCSpreadGridSaida, QStringLiteral("saída"));
        // The input, loaded again after the run, is fitted again.
        conferirColunas(janela->TMSFNCSpreadGridEntrada, QStringLiteral("entrada depois da execução"));
    }
};

QTEST_MAIN(TesteCabecalhosJanela)
#include "teste_cabecalhos_janela.moc"
