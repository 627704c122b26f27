// The main window used by keyboard only: Tab order, no control that keeps Tab for itself,
// mnemonics and shortcuts, and a read-only memo that still scrolls by keyboard.
#include "app/barra_formatos.h"
#include "app/carga_memo.h"
#include "app/dialogos_roteirizados.h"
#include "app/expansor.h"
#include "app/janela_ajuda.h"
#include "app/janela_principal.h"
#include "app/realce_sintaxe.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QListWidget>
#include <QTextBrowser>

// Each test slot gets a newly built main window from init and loses it in cleanup, so focus,
// shortcuts and scripted answers never carry over from one test to the next.
class TesteTecladoJanela : public QObject {
    Q_OBJECT
    DialogosRoteirizados dialogos;
    // Created in init and reset in cleanup, so no window outlives the test that used it.
    std::unique_ptr<TFPrincipal> janela;

    // Sends the key to whichever widget holds focus at that moment, so a control that consumes Tab
    // shows up as focus that stops moving; passing Qt::ShiftModifier walks the chain backwards.
    void tab(Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mod);
    }

private slots:
    void init()
    {
        // Clears any queued answers and recorded messages left by the previous test before the new
        // window is wired to them.
        dialogos = DialogosRoteirizados();
        // The window keeps a reference to dialogos, so every message it shows lands in this object
        // for the test to read.
        janela = std::make_unique<TFPrincipal>(dialogos);
        janela->resize(1200, 800);
        janela->show();
        // Shortcuts, mnemonics and focusWidget() only behave as for a user once the window is
        // active, so init fails here if activation never happens.
        QApplication::setActiveWindow(janela.get());
        QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    }
    void cleanup() { janela.reset(); }

    void tab_percorre_tudo_em_ordem()
    {
        TFPrincipal &j = *janela;
        // The walk starts on the tool bar button of the process action, which is also the point
        // the chain must return to.
        QWidget *primeiro = j.TMSFNCToolBar1->widgetForAction(j.BotaoProcessarArquivoGratis);
        primeiro->setFocus();
        QCOMPARE(QApplication::focusWidget(), primeiro);
        QList<QWidget *> visitados{primeiro};
        // At most 80 presses, stopping as soon as focus comes back to the start; visitados then
        // holds the real order, each widget once, with the start at index 0.
        for (int i = 0; i < 80; ++i) {
            tab();
            if (QApplication::focusWidget() == primeiro)
                break;
            visitados << QApplication::focusWidget();
        }
        // Back at the start: nothing on the way kept Tab for itself.
        QCOMPARE(QApplication::focusWidget(), primeiro);
        // Only an ordered subsequence is required: other focusable widgets may sit between these
        // entries in visitados without failing the test.
        const QList<QWidget *> esperados{
            primeiro,
            j.TMSFNCToolBar1->widgetForAction(j.BotaoSalvarArquivoGratis),
            j.ExpanderConfigEntrada->botaoDobrar(),
            j.ExpanderConfigEntrada->caixaCabecalho(),
            j.TMSFMXMemoTextoEntrada,
            j.ExpanderDadosEntrada->caixaCabecalho(),
            j.TMSFNCSpreadGridEntrada,
            j.PanelBotoesEntrada->botaoText(),
            j.PanelBotoesEntrada->botaoSql(),
            j.ExpanderConfigSaida->caixaCabecalho(),
            j.ButtonInsertRow,
            j.ButtonDeleteRow,
            j.GridConfigDadosSaida,
            j.ExpanderDadosSaida->caixaCabecalho(),
            j.CheckBoxIncluirCampos,
            j.EditNomeTabela,
            j.ComboBoxSeparador,
            j.ComboBoxDelimitador,
            j.CheckBoxSemCabecalho,
            j.TMSFMXMemoTextoSaida,
            j.PanelBotoesSaida->botaoText(),
            j.PanelBotoesSaida->botaoSql(),
            j.CheckBoxExibirPanelEntrada,
            j.CheckBoxExibirPanelSaida,
        };
        // Setting MOSTRAR in the environment prints the chain actually walked, each widget with
        // its parent, to show where the order differs.
        if (qEnvironmentVariableIsSet("MOSTRAR"))
            for (QWidget *w : visitados)
                qDebug() << w << w->parentWidget();
        // Each expected widget must appear strictly after the one before it. indexOf gives -1 for
        // a widget never reached, and -1 > -1 is false, so a missing first entry fails as well as
        // a misplaced later one.
        qsizetype anterior = -1;
        for (QWidget *w : esperados) {
            const qsizetype i = visitados.indexOf(w);
            QVERIFY2(i > anterior, qPrintable(w->objectName() + QLatin1Char(' ') + w->metaObject()->className()
                                              + QStringLiteral(" at %1 after %2").arg(i).arg(anterior)));
            anterior = i;
        }
        // Shift+Tab walks back.
        tab(Qt::ShiftModifier);
        // From the start, one step back must land on the last expected widget, so the output panel
        // check box closes the chain before it wraps around.
        QCOMPARE(QApplication::focusWidget(), j.CheckBoxExibirPanelSaida);
    }

    // Inside the mapping grid, arrows move between cells, F2 opens an editor, Escape gives focus
    // back to the grid, and Tab leaves the grid instead of moving to the next cell.
    void tabela_de_mapeamento_sem_armadilha()
    {
        TFPrincipal &j = *janela;
        QTableView *grade = j.GridConfigDadosSaida;
        TabelaMapeamento tabela = j.tabelaConfig();
        // Three rows with field names in row 0 of columns 1 and 2, so the cells (0,1), (0,2) and
        // (1,2) used below exist.
        tabela.setRowCount(3);
        tabela.setCelula(0, 1, QStringLiteral("nome"));
        tabela.setCelula(0, 2, QStringLiteral("idade"));
        j.definirTabelaConfig(tabela);
        grade->setFocus();
        // From (0,1), Right gives (0,2) and Down then gives (1,2).
        grade->setCurrentIndex(grade->model()->index(0, 1));
        QTest::keyClick(grade, Qt::Key_Right);
        QCOMPARE(grade->currentIndex(), grade->model()->index(0, 2));
        QTest::keyClick(grade, Qt::Key_Down);
        QCOMPARE(grade->currentIndex(), grade->model()->index(1, 2));
        QTest::keyClick(grade, Qt::Key_F2);
        // The editor opened by F2 takes focus and is a descendant of the grid, not some other
        // widget.
        QVERIFY(QApplication::focusWidget() != grade && grade->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), grade);
        tab();
        // After the editor closes, one Tab moves on to the fold button of the output data
        // expander.
        QCOMPARE(QApplication::focusWidget(), j.ExpanderDadosSaida->botaoDobrar());
    }

    void atalhos()
    {
        TFPrincipal &j = *janela;
        // Each spy counts the triggered signal of one tool bar action, so a shortcut that fires
        // twice or not at all is caught.
        QSignalSpy processar(j.BotaoProcessarArquivoGratis, &QAction::triggered);
        QSignalSpy salvar(j.BotaoSalvarArquivoGratis, &QAction::triggered);
        // Sent to the window, not to a control, so Ctrl+P and Ctrl+S must work as window-wide
        // shortcuts.
        QTest::keyClick(&j, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(&j, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(processar.size(), 1);
        QCOMPARE(salvar.size(), 1);
        QCOMPARE(dialogos.avisos.size(), 2); // nothing loaded: each command says so

        // Mnemonics: each letter one button, over both bars.
        QSignalSpy excelEntrada(j.PanelBotoesEntrada->botaoExcel(), &QPushButton::clicked);
        QSignalSpy sqlSaida(j.PanelBotoesSaida->botaoSql(), &QPushButton::clicked);
        // Alt+C must reach the Excel button of the input bar and Alt+S the SQL button of the
        // output bar. Alt+S does not clash with Ctrl+S above, and a letter shared by both bars
        // would make only one of them respond.
        QTest::keyClick(&j, Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(&j, Qt::Key_S, Qt::AltModifier);
        // QTRY_COMPARE retries until its timeout, so a click delivered later through the event
        // loop still counts.
        QTRY_COMPARE(excelEntrada.size(), 1);
        QTRY_COMPARE(sqlSaida.size(), 1);

    }

    // F1 opens the guide inside the program, in Portuguese, with its contents and a search.
    void ajuda_no_f1()
    {
        TFPrincipal &j = *janela;
        QTest::keyClick(&j, Qt::Key_F1);
        // The help window is looked up as a child of the main window, which is also how the second
        // F1 below is shown to reuse it.
        auto *ajuda = j.findChild<JanelaAjuda *>();
        QVERIFY(ajuda);
        QVERIFY(QTest::qWaitForWindowExposed(ajuda));
        QCOMPARE(ajuda->windowTitle(), QString("Ajuda do Vexo Plandora"));
        QStringList secoes;
        // The titles are trimmed before comparing, and each expected section only has to appear
        // somewhere; the order of the list is not checked.
        for (int i = 0; i < ajuda->Sumario->count(); ++i)
            secoes << ajuda->Sumario->item(i)->text().trimmed();
        for (const char *secao : {"Entrar no programa", "Arquivos de entrada", "Excel", "JSON", "XML",
                                  "Tabela de mapeamento (Configurações)", "Máscaras de formatação", "Datas e horas",
                                  "Números", "Máscaras de edição", "Formatos de saída", "Processar e salvar",
                                  "Templates", "O servidor"})
            QVERIFY2(secoes.contains(QString::fromUtf8(secao)), secao);

        // A search finds the section that tells it, and the contents list follows.
        QTest::keyClicks(ajuda->Busca, QString::fromUtf8("000.000.000-00"));
        // Return runs the search: the match becomes the selection in Texto, and both secaoAtual
        // and the current contents entry move to the section that holds it.
        QTest::keyClick(ajuda->Busca, Qt::Key_Return);
        QCOMPARE(ajuda->Texto->textCursor().selectedText(), QString("000.000.000-00"));
        QCOMPARE(ajuda->secaoAtual(), QString::fromUtf8("Máscaras de edição"));
        QCOMPARE(ajuda->Sumario->currentItem()->text().trimmed(), QString::fromUtf8("Máscaras de edição"));
        // A search with no match returns false and puts a message in the Resultado label instead
        // of keeping the earlier selection.
        QVERIFY(!ajuda->procurar(QStringLiteral("xyzzy inexistente")));
        QCOMPARE(ajuda->Resultado->text(), QString("Nada encontrado."));

        // Links lead to other sections; choosing one in the contents shows it.
        QVERIFY(ajuda->Texto->toHtml().contains(QLatin1String("href=\"#mascaras\"")));
        // Choosing the last contents entry must move the text's scroll bar away from where it
        // stood, showing that section.
        const int antes = ajuda->Texto->verticalScrollBar()->value();
        ajuda->Sumario->setCurrentRow(ajuda->Sumario->count() - 1);
        QVERIFY(ajuda->Texto->verticalScrollBar()->value() != antes);

        // F1 again brings the same window back.
        ajuda->hide();
        // The main window is made active again first, because F1 sent to an inactive window would
        // not be taken as a user's key press.
        QApplication::setActiveWindow(&j);
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QTest::keyClick(&j, Qt::Key_F1);
        // Exactly one JanelaAjuda child exists, so the second F1 shows the hidden window again
        // instead of building a new one.
        QCOMPARE(j.findChildren<JanelaAjuda *>().size(), 1);
        QVERIFY(ajuda->isVisible());
    }

    // Every control a user can reach has a name and a description in Portuguese for screen
    // readers, the template commands included.
    void controles_acessiveis()
    {
        // The variable is set only while this window is built and removed at once, so the template
        // commands appear here and every window built later gets the default set.
        qputenv("PLANDORA_TEMPLATES", "1");
        TFPrincipal comTemplates(dialogos);
        qunsetenv("PLANDORA_TEMPLATES");
        comTemplates.resize(1200, 800);
        comTemplates.show();
        QVERIFY(QTest::qWaitForWindowExposed(&comTemplates));
        int controles = 0;
        for (QWidget *w : comTemplates.findChildren<QWidget *>()) {
            // Only controls a user can reach by Tab count: those with a Tab focus policy that are
            // visible within the window and enabled. Hidden or disabled widgets are skipped.
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&comTemplates) || !w->isEnabled())
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            const QString quem = w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
            QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(quem + " has no name"));
            QVERIFY2(!a->text(QAccessible::Description).trimmed().isEmpty(), qPrintable(quem + " has no description"));
            ++controles;
        }
        // More than 30 checked controls means the loop really covered the window, and did not pass
        // because it found almost nothing.
        QVERIFY(controles > 30);
        QAccessibleInterface *dobra = QAccessible::queryAccessibleInterface(comTemplates.ExpanderConfigSaida->botaoDobrar());
        // The fold button's accessible name states the action together with the section, here
        // "Recolher Configurações" while the section is open.
        QCOMPARE(dobra->text(QAccessible::Name), QString::fromUtf8("Recolher Configurações"));
    }

    void memo_somente_leitura_rola_pelo_teclado()
    {
        QPlainTextEdit *memo = janela->TMSFMXMemoTextoEntrada;
        QString texto;
        // 2000 short lines make the text far taller than the memo, so the scroll bar has room to
        // move both ways.
        for (int i = 0; i < 2000; ++i)
            texto += QStringLiteral("linha %1\n").arg(i);
        texto += QString(200000, QLatin1Char('x')); // a line shown cut makes the memo read-only
        // The test requires carregarMemo to return false for this text, and the memo to end up
        // read-only.
        QVERIFY(!carregarMemo(memo, janela->realceEntrada, texto, EsquemaRealce::sql()));
        QVERIFY(memo->isReadOnly());
        memo->setFocus();
        QScrollBar *barra = memo->verticalScrollBar();
        // What the user sees: after Ctrl+End the last line is in sight (the scroll bar's
        // range depends on the fonts installed).
        const auto ultimaLinhaVisivel = [memo] {
            // The document end is measured with a cursor of its own, so the user's cursor position
            // has no effect on the check.
            QTextCursor fim(memo->document());
            fim.movePosition(QTextCursor::End);
            const QRect linha = memo->cursorRect(fim);
            return memo->viewport()->rect().contains(linha);
        };
        // Ctrl+End must bring the end into view even though the memo cannot be edited; the value
        // reached is kept for the PageUp check.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(ultimaLinhaVisivel());
        const int noFim = barra->value();
        // PageUp must scroll back to a lower value, far enough that the last line is out of sight.
        QTest::keyClick(memo, Qt::Key_PageUp);
        QVERIFY(barra->value() < noFim);
        QVERIFY(!ultimaLinhaVisivel());
        // Ctrl+Home returns to the very top, so value 0, and PageDown then moves down again from
        // there.
        QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(barra->value(), 0);
        QTest::keyClick(memo, Qt::Key_PageDown);
        QVERIFY(barra->value() > 0);
    }
};

QTEST_MAIN(TesteTecladoJanela)
#include "teste_teclado_janela.moc"
