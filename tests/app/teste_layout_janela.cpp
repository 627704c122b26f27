// The main window stays usable at a large and a small size: after folding any expander or
// dragging any splitter to its end, every visible region keeps a usable size inside the
// window and none covers another.
#include "app/barra_formatos.h"
#include "app/dialogos_roteirizados.h"
#include "app/expansor.h"
#include "app/janela_principal.h"
#include "app/regras_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Drags a bar of the window by `deslocamento` pixels, as the mouse would.
void arrastar(QWidget *barra, QPoint deslocamento)
{
    const QPoint local = barra->rect().center();
    const QPoint global = barra->mapToGlobal(local);
    auto enviar = [barra](QEvent::Type tipo, QPoint l, QPoint g, Qt::MouseButton botao, Qt::MouseButtons botoes) {
        QMouseEvent evento(tipo, QPointF(l), QPointF(g), botao, botoes, Qt::NoModifier);
        QCoreApplication::sendEvent(barra, &evento);
    };
    enviar(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
    enviar(QEvent::MouseMove, local + deslocamento, global + deslocamento, Qt::NoButton, Qt::LeftButton);
    enviar(QEvent::MouseButtonRelease, local + deslocamento, global + deslocamento, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
}

struct Regiao {
    QWidget *widget;
    QSize minimo;
};

} // namespace

class TesteLayoutJanela : public QObject {
    Q_OBJECT
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    QToolButton *botaoDobrar(Expansor *e) { return e->findChild<QToolButton *>(); }

    // The regions a user works in, each with the least room it needs to be used.
    QList<Regiao> regioes()
    {
        TFPrincipal &j = *janela;
        const QSize barra(200, 20), conteudo(200, 40);
        QList<Regiao> r = {{j.TMSFNCToolBar1, barra},
                           {j.statusBar(), barra},
                           {j.PanelBotoesEntrada, barra},
                           {j.PanelBotoesSaida, barra}};
        for (Expansor *e :
             {j.ExpanderConfigEntrada, j.ExpanderDadosEntrada, j.ExpanderConfigSaida, j.ExpanderDadosSaida})
            r.append({e->findChild<QWidget *>(QStringLiteral("CabecalhoExpansor")), barra});
        r += QList<Regiao>{{j.TMSFMXMemoTextoEntrada, conteudo},
                           {j.pilhaEntrada, conteudo},
                           {j.GridConfigDadosSaida, conteudo},
                           {j.TMSFNCToolBarOpcoesSaida, barra},
                           {j.pilhaSaida, conteudo}};
        return r;
    }

    void conferir(const QString &situacao)
    {
        // Layouts settle over a few passes (a bar that wraps asks for its rows afterwards).
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        const QRect janelaRect(janela->mapToGlobal(QPoint(0, 0)), janela->size());
        QList<QPair<QString, QRect>> vistas;
        for (const Regiao &r : regioes()) {
            if (!r.widget->isVisible())
                continue;
            const QString nome = situacao + QLatin1String(": ") + r.widget->parentWidget()->objectName()
                                 + QLatin1Char('/') + r.widget->objectName();
            const QRect g(r.widget->mapToGlobal(QPoint(0, 0)), r.widget->size());
            QVERIFY2(g.width() >= r.minimo.width() && g.height() >= r.minimo.height(),
                     qPrintable(nome + QStringLiteral(" too small: %1x%2").arg(g.width()).arg(g.height())));
            QVERIFY2(janelaRect.contains(g), qPrintable(nome + QLatin1String(" outside the window")));
            for (const auto &[outro, rect] : vistas)
                QVERIFY2(!g.intersects(rect), qPrintable(nome + QLatin1String(" overlaps ") + outro));
            vistas.append({nome, g});
        }
        // Both panels keep a usable width while shown.
        for (QWidget *p : {janela->PanelEntrada, janela->PanelSaida})
            if (p->isVisible())
                QVERIFY2(p->width() >= RegrasLayout::kLarguraMinimaPanel, qPrintable(situacao + p->objectName()));
        // The mapping table shows all its columns, the last one reaching the view's edge.
        QHeaderView *colunas = janela->GridConfigDadosSaida->horizontalHeader();
        if (janela->GridConfigDadosSaida->isVisible()) {
            const int ultima = colunas->count() - 1;
            QCOMPARE(colunas->count(), 5);
            QCOMPARE(colunas->sectionViewportPosition(ultima) + colunas->sectionSize(ultima),
                     janela->GridConfigDadosSaida->viewport()->width());
            for (int c = 0; c <= ultima; ++c)
                QVERIFY2(colunas->sectionSize(c) >= 20, qPrintable(situacao));
        }
    }

    // The sizes the window is checked at, and the window shown at the one of the case.
    static void grandeEPequena()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("1600x1000") << QSize(1600, 1000);
        QTest::newRow("900x600") << QSize(900, 600);
    }
    void abrirNoTamanho()
    {
        QFETCH(QSize, tamanho);
        janela->resize(tamanho);
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        conferir(QStringLiteral("opened"));
    }

private slots:
    void init() { janela = std::make_unique<TFPrincipal>(dialogos); }
    void cleanup() { janela.reset(); }

    void abre_num_tamanho_usavel()
    {
        // Where nothing maximises it, the window is not the cramped 800x456 of before.
        QCOMPARE(janela->size(), RegrasLayout::tamanhoInicial(janela->screen()));
        QVERIFY(janela->width() >= 900 || janela->width() == janela->screen()->availableSize().width());
    }

    void regioes_usaveis_data() { grandeEPequena(); }
    void regioes_usaveis()
    {
        abrirNoTamanho();
        if (QTest::currentTestFailed())
            return;

        TFPrincipal &j = *janela;
        for (Expansor *e :
             {j.ExpanderConfigEntrada, j.ExpanderDadosEntrada, j.ExpanderConfigSaida, j.ExpanderDadosSaida}) {
            const int antes = e->height();
            botaoDobrar(e)->click();
            conferir(e->objectName() + QLatin1String(" folded"));
            // The folded area keeps only its header; its neighbour took all the rest: no
            // empty band is left in the panel.
            QVERIFY2(e->height() < antes / 2 || antes < 80, qPrintable(e->objectName()));
            QVERIFY2(e->height() <= e->minimumSizeHint().height(), qPrintable(e->objectName()));
            auto *divisor = qobject_cast<QSplitter *>(e->parentWidget());
            QVERIFY(divisor);
            QWidget *vizinho = divisor->widget(1 - divisor->indexOf(e));
            QCOMPARE(e->height() + divisor->handleWidth() + vizinho->height(), divisor->height());
            QVERIFY2(vizinho->height() > divisor->height() - e->height() - 10, qPrintable(e->objectName()));
            botaoDobrar(e)->click();
            conferir(e->objectName() + QLatin1String(" open again"));
            // Opening takes back the room it had.
            QVERIFY2(qAbs(e->height() - antes) <= 2,
                     qPrintable(e->objectName() + QStringLiteral(" %1 -> %2").arg(antes).arg(e->height())));
            QCOMPARE(e->height() + divisor->handleWidth() + vizinho->height(), divisor->height());
        }

        const int longe = 3000;
        for (QSplitter *s : {j.SplitterHorizontalEntrada, j.SplitterHorizontalSaida})
            for (int sentido : {-1, 1}) {
                arrastar(s->handle(1), QPoint(0, sentido * longe));
                conferir(s->objectName() + (sentido < 0 ? QLatin1String(" up") : QLatin1String(" down")));
                if (QTest::currentTestFailed())
                    return;
            }
        for (int sentido : {-1, 1}) {
            arrastar(j.SplitterVertical, QPoint(sentido * longe, 0));
            conferir(QStringLiteral("SplitterVertical ")
                     + (sentido < 0 ? QLatin1String("left") : QLatin1String("right")));
        }
        // Folding after a drag gives the room to the neighbour too.
        botaoDobrar(j.ExpanderConfigSaida)->click();
        conferir(QStringLiteral("after drags, ExpanderConfigSaida folded"));
        QCOMPARE(j.ExpanderConfigSaida->height() + j.SplitterHorizontalSaida->handleWidth()
                     + j.ExpanderDadosSaida->height(),
                 j.SplitterHorizontalSaida->height());
    }

    // Every output option stays in reach at the smallest size: the options wrap onto more
    // rows instead of hiding behind an overflow arrow.
    void opcoes_de_saida_ao_alcance_data() { grandeEPequena(); }
    void opcoes_de_saida_ao_alcance()
    {
        abrirNoTamanho();
        if (QTest::currentTestFailed())
            return;
        TFPrincipal &j = *janela;
        const QRect barra = j.TMSFNCToolBarOpcoesSaida->rect();
        const QList<QWidget *> opcoes{j.CheckBoxIncluirCampos, j.EditNomeTabela, j.ComboBoxSeparador,
                                      j.ComboBoxDelimitador, j.CheckBoxSemCabecalho};
        for (QWidget *opcao : opcoes) {
            QVERIFY2(opcao->isVisible(), qPrintable(opcao->objectName()));
            const QRect g(opcao->mapTo(j.TMSFNCToolBarOpcoesSaida, QPoint(0, 0)), opcao->size());
            QVERIFY2(barra.contains(g), qPrintable(opcao->objectName()));
            QVERIFY2(g.width() >= opcao->minimumSizeHint().width(), qPrintable(opcao->objectName()));
        }
        // The output below the options keeps its room.
        QVERIFY(j.pilhaSaida->geometry().top() >= j.TMSFNCToolBarOpcoesSaida->geometry().bottom());
    }

    // With the template commands shown, every command of the toolbars is in reach at 900 px:
    // none hides behind an overflow arrow.
    void comandos_ao_alcance_com_templates()
    {
        qputenv("PLANDORA_TEMPLATES", "1");
        janela = std::make_unique<TFPrincipal>(dialogos);
        qunsetenv("PLANDORA_TEMPLATES");
        janela->resize(900, 600);
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        janela->BotaoSalvarXlsx->setVisible(true); // the widest case: EXCEL output chosen
        conferir(QStringLiteral("templates shown"));
        int comandos = 0;
        for (QToolBar *barra : {janela->TMSFNCToolBar1, janela->BarraTemplates})
            for (QAction *acao : barra->actions()) {
                if (!acao->isVisible())
                    continue;
                QWidget *botao = barra->widgetForAction(acao);
                QVERIFY2(botao && botao->isVisible(), qPrintable(acao->text()));
                QVERIFY2(barra->rect().contains(botao->geometry()), qPrintable(acao->text()));
                ++comandos;
            }
        QCOMPARE(comandos, 11);
    }
};

QTEST_MAIN(TesteLayoutJanela)
#include "teste_layout_janela.moc"
