// The main window by keyboard: Tab goes through every control in reading order and leaves
// the grids (arrows move inside them), the format buttons have mnemonics, and the main
// commands and the user guide (a help window of its own) have shortcuts.

#include "app/janela_principal.h"

#include "app/barra_formatos.h"
#include "app/expansor.h"
#include "app/janela_ajuda.h"
#include "app/visor_texto.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Letters distinct over both bars, so Alt+letter always means one button.
void definirMnemonicos(BarraFormatos *barra, const QStringList &rotulos)
{
    const QList<QPushButton *> botoes{barra->botaoText(), barra->botaoJson(), barra->botaoXml(), barra->botaoExcel(),
                                      barra->botaoSql()};
    for (int i = 0; i < botoes.size(); ++i)
        botoes[i]->setText(rotulos[i]);
}

QList<QWidget *> botoesDaBarra(QToolBar *barra)
{
    QList<QWidget *> botoes;
    for (QAction *acao : barra->actions())
        if (QWidget *w = barra->widgetForAction(acao)) {
            if (qobject_cast<QToolButton *>(w))
                w->setFocusPolicy(Qt::TabFocus);
            botoes << w;
        }
    return botoes;
}

// Typing Tab in a memo moves on, as everywhere else; Ctrl+Tab types the tab character.
class TabNoMemo : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(evento);
        auto *memo = qobject_cast<QPlainTextEdit *>(objeto);
        if (memo && tecla->key() == Qt::Key_Tab && tecla->modifiers() == Qt::ControlModifier && !memo->isReadOnly()) {
            memo->insertPlainText(QStringLiteral("\t"));
            return true;
        }
        return false;
    }
};

} // namespace

void TFPrincipal::abrirGuiaUsuario()
{
    // One help window, kept while the main window lives; F1 brings it to the front.
    auto *ajuda = findChild<JanelaAjuda *>();
    if (!ajuda)
        ajuda = new JanelaAjuda(this);
    ajuda->show();
    ajuda->raise();
    ajuda->activateWindow();
}

void TFPrincipal::ligarTeclado()
{
    for (QAbstractItemView *vista : findChildren<QAbstractItemView *>())
        vista->setTabKeyNavigation(false);
    auto *tab = new TabNoMemo(this);
    for (QPlainTextEdit *memo : {TMSFMXMemoTextoEntrada, TMSFMXMemoTextoSaida}) {
        memo->setTabChangesFocus(true);
        memo->installEventFilter(tab);
    }
    definirMnemonicos(PanelBotoesEntrada, {QStringLiteral("&Text"), QStringLiteral("&JSON"), QStringLiteral("X&ML"),
                                           QStringLiteral("Ex&cel"), QStringLiteral("S&QL")});
    definirMnemonicos(PanelBotoesSaida, {QStringLiteral("T&ext"), QStringLiteral("JS&ON"), QStringLiteral("XM&L"),
                                         QStringLiteral("E&xcel"), QStringLiteral("&SQL")});

    BotaoProcessarArquivoGratis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    BotaoSalvarArquivoGratis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    BotaoSalvarComo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    auto *ajuda = new QAction(this);
    ajuda->setObjectName(QStringLiteral("AcaoGuiaUsuario"));
    ajuda->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(ajuda);
    connect(ajuda, &QAction::triggered, this, &TFPrincipal::abrirGuiaUsuario);

    // Reading order: the toolbar, the input panel top to bottom, the output panel, the
    // status bar.
    QList<QWidget *> ordem = botoesDaBarra(TMSFNCToolBar1) + botoesDaBarra(BarraTemplates);
    auto cabecalho = [&ordem](Expansor *e) { ordem << e->botaoDobrar() << e->caixaCabecalho(); };
    cabecalho(ExpanderConfigEntrada);
    ordem << TMSFMXMemoTextoEntrada << VisorTextoEntrada;
    cabecalho(ExpanderDadosEntrada);
    ordem << TMSFNCSpreadGridEntrada << FMXJsonTreeViewEntrada << TreeViewXMLEntrada << ComboBoxCodificacao;
    auto barra = [&ordem](BarraFormatos *b) {
        ordem << b->botaoText() << b->botaoJson() << b->botaoXml() << b->botaoExcel() << b->botaoSql();
    };
    barra(PanelBotoesEntrada);
    cabecalho(ExpanderConfigSaida);
    ordem << ButtonInsertRow << ButtonDeleteRow << GridConfigDadosSaida;
    cabecalho(ExpanderDadosSaida);
    ordem << CheckBoxIncluirCampos << EditNomeTabela << ComboBoxSeparador << ComboBoxDelimitador
          << CheckBoxSemCabecalho;
    ordem << TMSFMXMemoTextoSaida << VisorTextoSaida << TMSFNCSpreadGridSaida << TreeViewSaida;
    barra(PanelBotoesSaida);
    ordem << CheckBoxExibirPanelEntrada << CheckBoxExibirPanelSaida;
    for (int i = 0; i + 1 < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i], ordem[i + 1]);
}
