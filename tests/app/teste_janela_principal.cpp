/*
 * Widget tests for the main window, each run against a fresh window built with scripted dialogs.
 * They cover the title and which toolbar actions start hidden, how the input panel's width and
 * both format bars follow resizes, how the two show-panel check boxes keep at least one panel on
 * screen, the highlighter's colours and cross-line state for SQL and XML, and the start-up values
 * of the shared work state. init shows the window at 1000x600 and waits for it to be exposed
 * before every test. cleanup destroys the window, so no test sees another's widget changes.
 */
#include "app/barra_formatos.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "app/realce_sintaxe.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {
// Checks that the five-button bar splits its width: four buttons take width/5 (integer division)
// and the XML button, in the third slot, takes the remainder. For a 498-pixel bar, quinto is 99,
// four buttons are 99 wide, and XML is 498 - 396 = 102 wide, starting at x = 198.
void conferirBarra(BarraFormatos *barra)
{
    const int quinto = barra->width() / 5;
    for (QPushButton *b : {barra->botaoText(), barra->botaoJson(), barra->botaoExcel(), barra->botaoSql()})
        QCOMPARE(b->width(), quinto);
    QCOMPARE(barra->botaoXml()->width(), barra->width() - 4 * quinto);
    QCOMPARE(barra->botaoXml()->x(), 2 * quinto);
    // geometry().right() is the last pixel column, so adding 1 gives the right edge, which must
    // meet the bar's width with no gap.
    QCOMPARE(barra->botaoSql()->geometry().right() + 1, barra->width());
}
} // namespace

class TesteJanelaPrincipal : public QObject {
    Q_OBJECT
    DialogosRoteirizados dialogos;
    // Rebuilt in init and reset in cleanup, so each test starts from a new window.
    std::unique_ptr<TFPrincipal> janela;

private slots:
    void init()
    {
        janela = std::make_unique<TFPrincipal>(dialogos);
        janela->resize(1000, 600);
        janela->show();
        // Waiting for exposure matters because children only report isVisible and real sizes once
        // the window itself is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
    }
    void cleanup() { janela.reset(); }

    void titulo_e_botoes_escondidos()
    {
        QCOMPARE(janela->windowTitle(), QString("Vexo Plandora - Gerador de Layouts - Versão 0.0.457 [Beta]"));
        for (QAction *a : {janela->BotaoAbrirTemplate, janela->BotaoSalvarTemplate, janela->BotaoProcessarArquivo,
                           janela->TMSFNCToolBarButton1, janela->TMSFNCToolBarButton2, janela->TMSFNCToolBarButton3,
                           janela->BotaoVisualizarTextoSaida})
            QVERIFY2(!a->isVisible(), qPrintable(a->objectName()));
        QVERIFY(janela->BotaoProcessarArquivoGratis->isVisible());
        QVERIFY(janela->BotaoSalvarArquivoGratis->isVisible());
        QVERIFY(!janela->LayoutTreeViewSaida->isVisible());
        // Resizing and toggling the output panel re-run the layout; the hidden action and output
        // tree must stay hidden through it.
        janela->resize(700, 500);
        janela->CheckBoxExibirPanelSaida->setChecked(false);
        janela->CheckBoxExibirPanelSaida->setChecked(true);
        QVERIFY(!janela->BotaoAbrirTemplate->isVisible());
        QVERIFY(!janela->LayoutTreeViewSaida->isVisible());
    }

    void redimensionar_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("largo") << QSize(1400, 800);
        QTest::newRow("estreito") << QSize(640, 420);
        QTest::newRow("impar") << QSize(1023, 700);
    }
    void redimensionar()
    {
        QFETCH(QSize, tamanho);
        janela->resize(tamanho);
        // Delivers the pending resize events so the geometry read below is up to date.
        QCoreApplication::processEvents();
        // With both panels shown, the input panel takes half the window, integer-divided: at 1023
        // wide that is 511.
        QCOMPARE(janela->larguraPanelEntrada(), janela->width() / 2);
        QCOMPARE(janela->PanelEntrada->width(), janela->width() / 2);
        conferirBarra(janela->PanelBotoesEntrada);
        conferirBarra(janela->PanelBotoesSaida);

        janela->CheckBoxExibirPanelSaida->setChecked(false);
        // The extra 10 pixels force a real resize, so the layout with the output panel hidden is
        // computed. The input panel then fills the main layout minus 15 pixels.
        janela->resize(tamanho + QSize(10, 0));
        QCoreApplication::processEvents();
        QCOMPARE(janela->larguraPanelEntrada(), janela->LayoutPrincipal->width() - 15);
        QCOMPARE(janela->PanelEntrada->width(), janela->LayoutPrincipal->width() - 15);
        conferirBarra(janela->PanelBotoesEntrada);
    }

    void caixas_mantem_um_panel_visivel()
    {
        QCheckBox *entrada = janela->CheckBoxExibirPanelEntrada;
        QCheckBox *saida = janela->CheckBoxExibirPanelSaida;
        // Hiding one panel also hides the splitter and disables the other box, so both panels can
        // never be hidden at once.
        entrada->setChecked(false);
        QVERIFY(!janela->PanelEntrada->isVisible());
        QVERIFY(!janela->SplitterVertical->isVisible());
        QVERIFY(!saida->isEnabled());
        conferirBarra(janela->PanelBotoesSaida);
        entrada->setChecked(true);
        QVERIFY(janela->PanelEntrada->isVisible());
        QVERIFY(saida->isEnabled());

        saida->setChecked(false);
        QVERIFY(!janela->PanelSaida->isVisible());
        QVERIFY(!janela->SplitterVertical->isVisible());
        QVERIFY(!entrada->isEnabled());
        QCOMPARE(janela->larguraPanelEntrada(), janela->LayoutPrincipal->width() - 15);
        conferirBarra(janela->PanelBotoesEntrada);
        saida->setChecked(true);
        QVERIFY(entrada->isEnabled());
        QCOMPARE(janela->larguraPanelEntrada(), janela->width() / 2);
    }

    void realce_sql_e_xml()
    {
        QTextDocument documento;
        RealceSintaxe realce(&documento, EsquemaRealce::sql());
        documento.setPlainText("insert into t values (\"x\", 12) ' nota");
        realce.rehighlight();
        // The highlighter's results are read back as the format ranges on the first block's
        // layout.
        const auto formatos = documento.firstBlock().layout()->formats();
        // Returns the foreground of the first range covering posicao, or an invalid QColor if no
        // range covers it.
        auto corEm = [&](int posicao) {
            for (const auto &f : formatos)
                if (posicao >= f.start && posicao < f.start + f.length)
                    return f.format.foreground().color();
            return QColor();
        };
        // In the SQL text, 0 is in "insert", 23 is the x inside the double quotes, 28 is the
        // second digit of 12, and 34 is in "nota" after the single quote.
        QCOMPARE(corEm(0), QColor(0x00, 0x80, 0x00));  // keyword, any case
        QCOMPARE(corEm(23), QColor(Qt::blue));         // "x"
        QCOMPARE(corEm(28), QColor(0xFF, 0x00, 0xFF)); // number
        QCOMPARE(corEm(34), QColor(0x00, 0x00, 0x80)); // comment to the end of the line
        // The same highlighter and document are reused; only the scheme changes before
        // rehighlighting.
        realce.usarEsquema(EsquemaRealce::xml());
        documento.setPlainText("<!-- a\nb --> <x a='1'>");
        realce.rehighlight();
        // The XML text spans two blocks. A block's userState is carried into the next one, so the
        // last block, where nothing is left open, ends at -1, while the first ends at 3.
        QCOMPARE(documento.lastBlock().userState(), -1);
        QCOMPARE(documento.firstBlock().userState(), 3); // the comment runs on to the next line
    }

    void estado_inicial()
    {
        // These fields are static, so a value left behind by an earlier test in the same run would
        // show here.
        QVERIFY(EstadoTrabalho::FormatoArquivoEntrada.isEmpty());
        QVERIFY(EstadoTrabalho::CaminhoArquivoEntrada.isEmpty());
        QVERIFY(!EstadoTrabalho::ConfigMontada);
        // The separator combo starts on the entry whose text is Separador.
        QCOMPARE(janela->ComboBoxSeparador->currentText(), QString("Separador"));
        QCOMPARE(janela->ComboBoxDelimitador->count(), 3);
    }
};

QTEST_MAIN(TesteJanelaPrincipal)
#include "teste_janela_principal.moc"
