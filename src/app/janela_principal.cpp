/*
 * Builds the main window: two fixed toolbars, a status bar with the panels' show boxes, and a
 * central area that lays out the input panel, a draggable bar and the output panel. Each panel
 * stacks two expanders in a splitter, where folding one hands its room to the other, above a row
 * of format buttons. The views take models built at construction over the window's own grid and
 * table members. Every window resize recomputes the input panel's width: half the window while the
 * output shows, otherwise nearly the whole central area. The destructor stops the worker and
 * detaches every model before the members go.
 */
#include "app/janela_principal.h"

#include "app/acessibilidade.h"
#include "app/area_principal.h"
#include "app/barra_formatos.h"
#include "app/dialogos.h"
#include "app/divisor.h"
#include "app/dobra_divisor.h"
#include "app/estado_trabalho.h"
#include "app/expansor.h"
#include "app/layout_fluxo.h"
#include "layout/config_dados_saida.h"
#include "app/modelo_arvore_xml.h"
#include "app/modelo_arvore_json.h"
#include "grade/modelo_grid_dados.h"
#include "app/modelo_tabela_mapeamento.h"
#include "app/realce_sintaxe.h"
#include "app/regras_layout.h"
#include "app/visor_texto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QAction>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The starting height of the upper area in both panels: the input's memo and the output's mapping
// table.
const int kAlturaConfigInicial = 167;

QLabel *tituloDePanel(const QString &texto, QWidget *pai)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setAlignment(Qt::AlignCenter);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    rotulo->setFont(fonte);
    return rotulo;
}

// A panel of the main window: its caption on top, the rest added by the caller.
QVBoxLayout *criarPanel(QWidget *&panel, const QString &nome, const QString &titulo)
{
    // The panel is made without a parent; it gets one when the caller places it.
    panel = new QWidget;
    panel->setObjectName(nome);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(tituloDePanel(titulo, panel));
    return v;
}

QPlainTextEdit *criarMemo(QWidget *pai, const QString &nome)
{
    auto *memo = new QPlainTextEdit(pai);
    memo->setObjectName(nome);
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::TypeWriter);
    memo->setFont(fonte);
    // Tab stops every four spaces of the monospaced font.
    memo->setTabStopDistance(4 * QFontMetricsF(fonte).horizontalAdvance(QLatin1Char(' ')));
    // No wrapping, so each line of a file stays one line on screen.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

VisorTexto *criarVisor(QPlainTextEdit *memo, const QString &nome)
{
    // The viewer shares the memo's parent and font and starts hidden, so the memo is what shows at
    // first.
    auto *visor = new VisorTexto(memo->parentWidget());
    visor->setObjectName(nome);
    visor->setFont(memo->font());
    visor->setVisible(false);
    return visor;
}

QTableView *criarGrade(QWidget *pai, const QString &nome, QAbstractItemModel *modelo)
{
    auto *vista = new QTableView(pai);
    vista->setObjectName(nome);
    vista->setModel(modelo);
    vista->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    vista->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows 6 px taller than a line of the view's font.
    vista->verticalHeader()->setDefaultSectionSize(vista->fontMetrics().height() + 6);
    vista->setWordWrap(false);
    return vista;
}

// Wraps a view in a plain widget of its own, with no margins; these wrappers are what the stack
// pages hold.
QWidget *emLayoutProprio(QWidget *conteudo, QWidget *pai, const QString &nome)
{
    auto *layout = new QWidget(pai);
    layout->setObjectName(nome);
    auto *v = new QVBoxLayout(layout);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(conteudo);
    return layout;
}

QSplitter *divisorHorizontal(Expansor *superior, Expansor *inferior, QWidget *pai, const QString &nome)
{
    auto *divisor = new QSplitter(Qt::Vertical, pai);
    divisor->setObjectName(nome);
    // Neither area can be dragged down to nothing; shrinking to the header alone goes through
    // folding instead.
    divisor->setChildrenCollapsible(false);
    divisor->addWidget(superior);
    divisor->addWidget(inferior);
    divisor->setCollapsible(1, false);
    // The lower area takes any height the splitter gains.
    divisor->setStretchFactor(1, 1);
    // Ties both expanders' fold signals to the sharing of room in this splitter.
    DobrarNoDivisor(divisor, superior, inferior);
    return divisor;
}

} // namespace

TFPrincipal::TFPrincipal(Dialogos &dialogos, QWidget *parent) : QMainWindow(parent), dialogos_(dialogos)
{
    setObjectName(QStringLiteral("TFPrincipal"));
    setWindowTitle(QStringLiteral("Vexo Plandora - Gerador de Layouts - Versão 0.0.457 [Beta]"));
    // The starting size comes from RegrasLayout for the screen the window starts on.
    resize(RegrasLayout::tamanhoInicial(screen()));
    // The models read the window's own grid and tree members and take the window as their parent.
    modeloEntrada_ = new ModeloGridDados(gradeEntrada_, this);
    modeloSaida_ = new ModeloGridDados(gradeSaida_, this);
    modeloArvoreXml_ = new ModeloArvoreXml(arvoreXmlEntrada_, this);
    modeloJson_ = new ModeloArvoreJson(this);

    montarBarraPrincipal();
    montarBarraStatus();
    ligarTrabalho();

    auto *margem = new QWidget(this);
    auto *margemLayout = new QVBoxLayout(margem);
    margemLayout->setContentsMargins(5, 5, 5, 5);
    auto *area = new AreaPrincipal(5, margem);
    LayoutPrincipal = area;
    LayoutPrincipal->setObjectName(QStringLiteral("LayoutPrincipal"));
    margemLayout->addWidget(area);
    setCentralWidget(margem);

    PanelEntrada = montarPanelEntrada();
    PanelSaida = montarPanelSaida();
    // What the user reads or edits never gets thinner than this when a splitter is dragged.
    for (QWidget *w : {static_cast<QWidget *>(TMSFMXMemoTextoEntrada), static_cast<QWidget *>(VisorTextoEntrada),
                       static_cast<QWidget *>(pilhaEntrada), static_cast<QWidget *>(GridConfigDadosSaida),
                       static_cast<QWidget *>(pilhaSaida)})
        w->setMinimumHeight(RegrasLayout::kAlturaMinimaConteudo);
    // The bar sets the input panel's width through the area. Its drag stops kLarguraMinimaPanel +
    // 20 short of either edge of its parent, and the bar is 10 px thick.
    auto *divisor = new Divisor(
        Qt::Vertical, [area] { return area->larguraEntrada(); },
        [area](int largura) { area->setLarguraEntrada(largura); }, RegrasLayout::kLarguraMinimaPanel + 20, 10);
    divisor->setObjectName(QStringLiteral("SplitterVertical"));
    SplitterVertical = divisor;
    area->definirFilhos(PanelEntrada, divisor, PanelSaida);
    // Only the end of a drag refits the format buttons, not each move.
    connect(divisor, &Divisor::arrastoTerminado, this, &TFPrincipal::SplitterVerticalDragEnd);
    // The event filter below watches this panel's resizes to refit the buttons.
    PanelSaida->installEventFilter(this);

    // The show boxes were made by montarBarraStatus, so that call has to come before these
    // connections.
    connect(CheckBoxExibirPanelEntrada, &QCheckBox::toggled, this, &TFPrincipal::CheckBoxExibirPanelEntradaChange);
    connect(CheckBoxExibirPanelSaida, &QCheckBox::toggled, this, &TFPrincipal::CheckBoxExibirPanelSaidaChange);
    // Appearance changes reported by the input model restyle the input grid.
    connect(modeloEntrada_, &ModeloGridDados::aparenciaAlterada, this, &TFPrincipal::aplicarAparenciaGradeEntrada);

    ligarTeclado();
    DescreverControles(*this);
    // FormCreate runs last, once the models and the views exist, because it resets the input grid.
    FormCreate();
}

TFPrincipal::~TFPrincipal()
{
    trabalho_->encerrar(); // the worker reads the grids: it ends before they go
    // The views outlive the grids (child widgets go after the members): detach them first.
    TMSFNCSpreadGridEntrada->setModel(nullptr);
    TMSFNCSpreadGridSaida->setModel(nullptr);
    GridConfigDadosSaida->setModel(nullptr);
    TreeViewXMLEntrada->setModel(nullptr);
    FMXJsonTreeViewEntrada->setModel(nullptr);
}

void TFPrincipal::FormCreate()
{
    {
        // The guard lives only for this block, around both changes to the input grid.
        AtualizacaoSuspensa suspensa(*modeloEntrada_);
        gradeEntrada_.usarRotulosA1();
        gradeEntrada_.limparCelulasNaoFixas();
    }
    // The shared working state is reset too: no input file, no input format, no mapping built.
    EstadoTrabalho::CaminhoArquivoEntrada.clear();
    EstadoTrabalho::FormatoArquivoEntrada.clear();
    SLDadosItemSelecionadoTreviewXML.clear();
    EstadoTrabalho::ConfigMontada = false;
}

void TFPrincipal::montarBarraPrincipal()
{
    // Bars fixed in place, with no menu to hide them.
    const auto barraFixa = [this](const QString &titulo, const QString &nome) {
        QToolBar *barra = addToolBar(titulo);
        barra->setObjectName(nome);
        barra->setMovable(false);
        barra->setFloatable(false);
        barra->setFixedHeight(36);
        // With the toggle action hidden and no context menu on the window, the user cannot hide
        // either bar.
        barra->toggleViewAction()->setVisible(false);
        return barra;
    };
    TMSFNCToolBar1 = barraFixa(QStringLiteral("Principal"), QStringLiteral("TMSFNCToolBar1"));
    setContextMenuPolicy(Qt::NoContextMenu);
    // The template commands, when shown, have a row of their own under the main one: at
    // 900 px the two rows together would push the local commands behind an overflow arrow.
    addToolBarBreak();
    BarraTemplates = barraFixa(QStringLiteral("Templates"), QStringLiteral("BarraTemplates"));
    // The template bar starts hidden, and each of its actions is created hidden as well.
    BarraTemplates->setVisible(false);
    auto acao = [](QToolBar *barra, const QString &nome, const QString &texto, bool visivel) {
        QAction *a = barra->addAction(texto);
        a->setObjectName(nome);
        a->setVisible(visivel);
        return a;
    };
    // The template commands say in plain words what each does.
    QToolBar *t = BarraTemplates;
    BotaoAbrirTemplate = acao(t, QStringLiteral("BotaoAbrirTemplate"), QStringLiteral("Abrir Template"), false);
    BotaoSalvarTemplate = acao(t, QStringLiteral("BotaoSalvarTemplate"), QStringLiteral("Salvar Template"), false);
    BotaoFecharTemplate = acao(t, QStringLiteral("BotaoFecharTemplate"), QStringLiteral("Fechar Template"), false);
    BotaoProcessarArquivo =
        acao(t, QStringLiteral("BotaoProcessarArquivo"), QStringLiteral("Processar com Template"), false);
    TMSFNCToolBarButton1 =
        acao(t, QStringLiteral("TMSFNCToolBarButton1"), QStringLiteral("Arquivos no Servidor"), false);
    TMSFNCToolBarButton2 = acao(t, QStringLiteral("TMSFNCToolBarButton2"), QStringLiteral("Baixar Resultado"), false);
    TMSFNCToolBarButton3 = acao(t, QStringLiteral("TMSFNCToolBarButton3"), QStringLiteral("Enviar Arquivo"), false);
    QToolBar *p = TMSFNCToolBar1;
    BotaoProcessarArquivoGratis =
        acao(p, QStringLiteral("BotaoProcessarArquivoGratis"), QStringLiteral("Processar Arquivo"), true);
    BotaoSalvarArquivoGratis =
        acao(p, QStringLiteral("BotaoSalvarArquivoGratis"), QStringLiteral("Salvar Arquivo"), true);
    // ligarComandosTemplate comes after the template actions exist, since it receives them through
    // these members.
    ligarComandosTemplate();
    connect(BotaoProcessarArquivoGratis, &QAction::triggered, this, &TFPrincipal::BotaoProcessarArquivoGratisClick);
    connect(BotaoSalvarArquivoGratis, &QAction::triggered, this, &TFPrincipal::BotaoSalvarArquivoGratisClick);
    // The .xlsx save starts hidden, while the general "Salvar como…" starts shown.
    BotaoSalvarXlsx = acao(p, QStringLiteral("BotaoSalvarXlsx"), QStringLiteral("Salvar como .xlsx"), false);
    connect(BotaoSalvarXlsx, &QAction::triggered, this, &TFPrincipal::BotaoSalvarXlsxClick);
    BotaoSalvarComo = acao(p, QStringLiteral("BotaoSalvarComo"), QStringLiteral("Salvar como…"), true);
    connect(BotaoSalvarComo, &QAction::triggered, this, &TFPrincipal::BotaoSalvarComoClick);
}

void TFPrincipal::montarBarraStatus()
{
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("StatusBar"));
    barra->setSizeGripEnabled(true);
    auto *conteudo = new QWidget(barra);
    auto *linha = new QHBoxLayout(conteudo);
    linha->setContentsMargins(4, 0, 4, 0);
    CheckBoxExibirPanelEntrada = new QCheckBox(QStringLiteral("Exibir Panel de Entrada"), conteudo);
    CheckBoxExibirPanelEntrada->setObjectName(QStringLiteral("CheckBoxExibirPanelEntrada"));
    CheckBoxExibirPanelEntrada->setChecked(true);
    // A single space, not an empty text, gives the label a line's height from the start.
    LabelLayoutAberto = new QLabel(QStringLiteral(" "), conteudo);
    LabelLayoutAberto->setObjectName(QStringLiteral("LabelLayoutAberto"));
    LabelLayoutAberto->setAlignment(Qt::AlignCenter);
    CheckBoxExibirPanelSaida = new QCheckBox(QStringLiteral("Exibir Panel de Saída"), conteudo);
    CheckBoxExibirPanelSaida->setObjectName(QStringLiteral("CheckBoxExibirPanelSaida"));
    CheckBoxExibirPanelSaida->setChecked(true);
    linha->addWidget(CheckBoxExibirPanelEntrada);
    // The label takes the stretch and stays centred between the two boxes.
    linha->addWidget(LabelLayoutAberto, 1);
    linha->addWidget(CheckBoxExibirPanelSaida);
    barra->addWidget(conteudo, 1);
}

QWidget *TFPrincipal::montarPanelEntrada()
{
    QWidget *panel;
    QVBoxLayout *v = criarPanel(panel, QStringLiteral("PanelEntrada"), QStringLiteral("..: Dados de Entrada :.."));

    ExpanderConfigEntrada = new Expansor(QStringLiteral("Arquivo de Entrada"));
    ExpanderConfigEntrada->setObjectName(QStringLiteral("ExpanderConfigEntrada"));
    TMSFMXMemoTextoEntrada = criarMemo(ExpanderConfigEntrada, QStringLiteral("TMSFMXMemoTextoEntrada"));
    ExpanderConfigEntrada->conteudo()->addWidget(TMSFMXMemoTextoEntrada);
    VisorTextoEntrada = criarVisor(TMSFMXMemoTextoEntrada, QStringLiteral("VisorTextoEntrada"));
    ExpanderConfigEntrada->conteudo()->addWidget(VisorTextoEntrada);
    // The input memo is highlighted with the SQL scheme, as is the output memo further down.
    realceEntrada = new RealceSintaxe(TMSFMXMemoTextoEntrada->document(), EsquemaRealce::sql());

    ExpanderDadosEntrada = new Expansor(QStringLiteral("Dados"));
    ExpanderDadosEntrada->setObjectName(QStringLiteral("ExpanderDadosEntrada"));
    pilhaEntrada = new QStackedWidget(ExpanderDadosEntrada);
    TMSFNCSpreadGridEntrada = criarGrade(pilhaEntrada, QStringLiteral("TMSFNCSpreadGridEntrada"), modeloEntrada_);
    FMXJsonTreeViewEntrada = new QTreeView(pilhaEntrada);
    FMXJsonTreeViewEntrada->setObjectName(QStringLiteral("FMXJsonTreeViewEntrada"));
    FMXJsonTreeViewEntrada->setHeaderHidden(true);
    FMXJsonTreeViewEntrada->setUniformRowHeights(true);
    FMXJsonTreeViewEntrada->setModel(modeloJson_);
    TreeViewXMLEntrada = new QTreeView(pilhaEntrada);
    TreeViewXMLEntrada->setObjectName(QStringLiteral("TreeViewXMLEntrada"));
    TreeViewXMLEntrada->setHeaderHidden(true);
    TreeViewXMLEntrada->setUniformRowHeights(true); // a root of a million records scrolls
    TreeViewXMLEntrada->setModel(modeloArvoreXml_);
    // Of the three input views, only the XML tree has a click handler here.
    connect(TreeViewXMLEntrada, &QTreeView::clicked, this, &TFPrincipal::TreeViewItemClick);
    LayoutGridEntrada = emLayoutProprio(TMSFNCSpreadGridEntrada, pilhaEntrada, QStringLiteral("LayoutGridEntrada"));
    LayoutTreeViewJSONEntrada =
        emLayoutProprio(FMXJsonTreeViewEntrada, pilhaEntrada, QStringLiteral("LayoutTreeViewJSONEntrada"));
    LayoutTreeViewXMLEntrada =
        emLayoutProprio(TreeViewXMLEntrada, pilhaEntrada, QStringLiteral("LayoutTreeViewXMLEntrada"));
    // The input stack's pages by index: 0 grid, 1 JSON tree, 2 XML tree.
    pilhaEntrada->addWidget(LayoutGridEntrada);
    pilhaEntrada->addWidget(LayoutTreeViewJSONEntrada);
    pilhaEntrada->addWidget(LayoutTreeViewXMLEntrada);
    ligarRegistrosAninhados();
    ExpanderDadosEntrada->conteudo()->addWidget(pilhaEntrada);

    SplitterHorizontalEntrada = divisorHorizontal(ExpanderConfigEntrada, ExpanderDadosEntrada, panel,
                                                  QStringLiteral("SplitterHorizontalEntrada"));
    v->addWidget(SplitterHorizontalEntrada, 1);
    v->addWidget(montarLinhaCodificacao(panel));

    PanelBotoesEntrada = new BarraFormatos(panel);
    PanelBotoesEntrada->setObjectName(QStringLiteral("PanelBotoesEntrada"));
    v->addWidget(PanelBotoesEntrada);
    connect(PanelBotoesEntrada->botaoText(), &QPushButton::clicked, this, &TFPrincipal::ButtonEntradaTextClick);
    connect(PanelBotoesEntrada->botaoExcel(), &QPushButton::clicked, this, &TFPrincipal::ButtonEntradaExcelClick);
    connect(PanelBotoesEntrada->botaoSql(), &QPushButton::clicked, this, &TFPrincipal::ButtonEntradaSqlClick);
    connect(PanelBotoesEntrada->botaoJson(), &QPushButton::clicked, this, &TFPrincipal::ButtonEntradaJsonClick);
    connect(PanelBotoesEntrada->botaoXml(), &QPushButton::clicked, this, &TFPrincipal::ButtonEntradaXmlClick);
    // The starting height is applied only after the splitter exists, because
    // definirAlturaConfigEntrada sets that splitter's sizes.
    definirAlturaConfigEntrada(kAlturaConfigInicial);
    return panel;
}

QWidget *TFPrincipal::montarPanelSaida()
{
    QWidget *panel;
    QVBoxLayout *v = criarPanel(panel, QStringLiteral("PanelSaida"), QStringLiteral("..: Dados de Saída :.."));

    ExpanderConfigSaida = new Expansor(QStringLiteral("Configurações"));
    ExpanderConfigSaida->setObjectName(QStringLiteral("ExpanderConfigSaida"));
    auto *barraLinhas = new QWidget(ExpanderConfigSaida);
    // A fixed 30 px row holds the row buttons above the mapping grid.
    barraLinhas->setFixedHeight(30);
    auto *h = new QHBoxLayout(barraLinhas);
    h->setContentsMargins(2, 2, 2, 2);
    ButtonInsertRow = new QPushButton(QStringLiteral("Inserir Linha"), barraLinhas);
    ButtonInsertRow->setObjectName(QStringLiteral("ButtonInsertRow"));
    ButtonDeleteRow = new QPushButton(QStringLiteral("Excluir Linha"), barraLinhas);
    ButtonDeleteRow->setObjectName(QStringLiteral("ButtonDeleteRow"));
    h->addWidget(ButtonInsertRow);
    h->addWidget(ButtonDeleteRow);
    h->addStretch(1);
    // Captions and widths before any input: the table has no rows yet.
    ::MontarConfigDadosSaida(tabelaConfig_, nullptr);
    modeloConfig_ = new ModeloTabelaMapeamento(tabelaConfig_, this);
    GridConfigDadosSaida = criarGrade(ExpanderConfigSaida, QStringLiteral("GridConfigDadosSaida"), modeloConfig_);
    ligarGradeConfig();
    ExpanderConfigSaida->conteudo()->addWidget(barraLinhas);
    ExpanderConfigSaida->conteudo()->addWidget(GridConfigDadosSaida, 1);

    ExpanderDadosSaida = new Expansor(QStringLiteral("Formato do Arquivo de Saída"));
    ExpanderDadosSaida->setObjectName(QStringLiteral("ExpanderDadosSaida"));
    // The options wrap onto a second row when the panel is narrow: none hides behind an
    // overflow arrow.
    TMSFNCToolBarOpcoesSaida = new QWidget(ExpanderDadosSaida);
    TMSFNCToolBarOpcoesSaida->setObjectName(QStringLiteral("TMSFNCToolBarOpcoesSaida"));
    auto *fluxoOpcoes = new LayoutFluxo(TMSFNCToolBarOpcoesSaida, 6);
    fluxoOpcoes->setContentsMargins(4, 2, 4, 2);
    BotaoVisualizarTextoSaida = new QAction(QStringLiteral("Preview"), TMSFNCToolBarOpcoesSaida);
    BotaoVisualizarTextoSaida->setObjectName(QStringLiteral("BotaoVisualizarTextoSaida"));
    BotaoVisualizarTextoSaida->setVisible(false);
    TMSFNCToolBarOpcoesSaida->addAction(BotaoVisualizarTextoSaida);
    CheckBoxIncluirCampos = new QCheckBox(QStringLiteral("Incluir Campos"));
    CheckBoxIncluirCampos->setObjectName(QStringLiteral("CheckBoxIncluirCampos"));
    EditNomeTabela = new QLineEdit;
    EditNomeTabela->setObjectName(QStringLiteral("EditNomeTabela"));
    EditNomeTabela->setPlaceholderText(QStringLiteral("Nome da Tabela"));
    ComboBoxSeparador = new QComboBox;
    ComboBoxSeparador->setObjectName(QStringLiteral("ComboBoxSeparador"));
    // Index 0 of each combo is its prompt text, not a choice; the choices follow it.
    ComboBoxSeparador->addItems(
        {QStringLiteral("Separador"), QStringLiteral(","), QStringLiteral("|"), QStringLiteral(";")});
    ComboBoxDelimitador = new QComboBox;
    ComboBoxDelimitador->setObjectName(QStringLiteral("ComboBoxDelimitador"));
    ComboBoxDelimitador->addItems({QStringLiteral("Delimitador"), QStringLiteral("'"), QStringLiteral("\"")});
    CheckBoxSemCabecalho = new QCheckBox(QStringLiteral("Entrada Sem Cabeçalho"));
    CheckBoxSemCabecalho->setObjectName(QStringLiteral("CheckBoxSemCabecalho"));
    // Wide enough for its placeholder text plus 24 px.
    EditNomeTabela->setMinimumWidth(EditNomeTabela->fontMetrics().horizontalAdvance(QStringLiteral("Nome da Tabela"))
                                    + 24);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBoxIncluirCampos, EditNomeTabela, ComboBoxSeparador,
                                                       ComboBoxDelimitador, CheckBoxSemCabecalho})
        fluxoOpcoes->addWidget(w);
    connect(BotaoVisualizarTextoSaida, &QAction::triggered, this, &TFPrincipal::BotaoVisualizarTextoSaidaClick);

    pilhaSaida = new QStackedWidget(ExpanderDadosSaida);
    TMSFMXMemoTextoSaida = criarMemo(pilhaSaida, QStringLiteral("TMSFMXMemoTextoSaida"));
    realceSaida = new RealceSintaxe(TMSFMXMemoTextoSaida->document(), EsquemaRealce::sql());
    // Any change to the output text sets memoSaidaEditado_, whether it comes from the user or from
    // code, since textChanged fires for both.
    connect(TMSFMXMemoTextoSaida, &QPlainTextEdit::textChanged, this, [this] { memoSaidaEditado_ = true; });
    TMSFNCSpreadGridSaida = criarGrade(pilhaSaida, QStringLiteral("TMSFNCSpreadGridSaida"), modeloSaida_);
    // Made without a parent; emLayoutProprio places it in its wrapper.
    TreeViewSaida = new QTreeWidget;
    TreeViewSaida->setObjectName(QStringLiteral("TreeViewSaida"));
    TreeViewSaida->setHeaderHidden(true);
    LayoutTreeViewSaida = emLayoutProprio(TreeViewSaida, pilhaSaida, QStringLiteral("LayoutTreeViewSaida"));
    LayoutTreeViewSaida->setVisible(false);
    // The output stack's pages by index: 0 memo, 1 viewer, 2 grid, 3 tree.
    pilhaSaida->addWidget(TMSFMXMemoTextoSaida);
    VisorTextoSaida = criarVisor(TMSFMXMemoTextoSaida, QStringLiteral("VisorTextoSaida"));
    pilhaSaida->addWidget(VisorTextoSaida);
    pilhaSaida->addWidget(TMSFNCSpreadGridSaida);
    pilhaSaida->addWidget(LayoutTreeViewSaida);
    ExpanderDadosSaida->conteudo()->addWidget(TMSFNCToolBarOpcoesSaida);
    ExpanderDadosSaida->conteudo()->addWidget(pilhaSaida, 1);

    SplitterHorizontalSaida =
        divisorHorizontal(ExpanderConfigSaida, ExpanderDadosSaida, panel, QStringLiteral("SplitterHorizontalSaida"));
    // Upper 167, lower 1000: QSplitter scales these proportionally to its real height.
    SplitterHorizontalSaida->setSizes({kAlturaConfigInicial, 1000});
    v->addWidget(SplitterHorizontalSaida, 1);

    // The output panel gets the same kind of format row as the input, wired to its own handlers.
    PanelBotoesSaida = new BarraFormatos(panel);
    PanelBotoesSaida->setObjectName(QStringLiteral("PanelBotoesSaida"));
    v->addWidget(PanelBotoesSaida);
    connect(PanelBotoesSaida->botaoText(), &QPushButton::clicked, this, &TFPrincipal::ButtonSaidaTextClick);
    connect(PanelBotoesSaida->botaoExcel(), &QPushButton::clicked, this, &TFPrincipal::ButtonSaidaExcelClick);
    connect(PanelBotoesSaida->botaoSql(), &QPushButton::clicked, this, &TFPrincipal::ButtonSaidaSqlClick);
    connect(PanelBotoesSaida->botaoJson(), &QPushButton::clicked, this, &TFPrincipal::ButtonSaidaJsonClick);
    connect(PanelBotoesSaida->botaoXml(), &QPushButton::clicked, this, &TFPrincipal::ButtonSaidaXmlClick);
    return panel;
}

void TFPrincipal::definirAlturaConfigEntrada(int altura)
{
    alturaConfigEntrada_ = altura;
    // No room for the memo still shows its header, with the loaded file's path.
    ExpanderConfigEntrada->setExpandido(altura > 0);
    // Before layout the splitter can be 0 high, and the total is then taken as altura + 20.
    // Example: altura 167 gives sizes 167 and 20.
    const int total = std::max(SplitterHorizontalEntrada->height(), altura + 20);
    SplitterHorizontalEntrada->setSizes({altura, total - altura});
}

int TFPrincipal::larguraPanelEntrada() const
{
    // The central area made in the constructor is an AreaPrincipal, which is why this cast holds.
    return static_cast<const AreaPrincipal *>(LayoutPrincipal)->larguraEntrada();
}

void TFPrincipal::definirLarguraPanelEntrada(int largura)
{
    static_cast<AreaPrincipal *>(LayoutPrincipal)->setLarguraEntrada(largura);
}

void TFPrincipal::AdjustButtons()
{
    PanelBotoesEntrada->ajustarBotoes();
    PanelBotoesSaida->ajustarBotoes();
}

void TFPrincipal::FormResize()
{
    // With the output shown, the input takes half the window's width; alone, it takes the central
    // area's width less 15 px.
    if (CheckBoxExibirPanelSaida->isChecked())
        definirLarguraPanelEntrada(width() / 2);
    else
        definirLarguraPanelEntrada(LayoutPrincipal->width() - 15);
    AdjustButtons();
}

void TFPrincipal::PanelSaidaResize() { AdjustButtons(); }

void TFPrincipal::SplitterVerticalDragEnd() { AdjustButtons(); }

void TFPrincipal::CheckBoxExibirPanelEntradaChange()
{
    const bool exibir = CheckBoxExibirPanelEntrada->isChecked();
    PanelEntrada->setVisible(exibir);
    // The bar goes whenever either panel is hidden. Each box is disabled while the other panel is
    // off, so the boxes never let both panels be hidden at once.
    SplitterVertical->setVisible(exibir);
    CheckBoxExibirPanelSaida->setEnabled(exibir);
    static_cast<AreaPrincipal *>(LayoutPrincipal)->organizar();
    AdjustButtons();
}

void TFPrincipal::CheckBoxExibirPanelSaidaChange()
{
    const bool exibir = CheckBoxExibirPanelSaida->isChecked();
    PanelSaida->setVisible(exibir);
    SplitterVertical->setVisible(exibir);
    CheckBoxExibirPanelEntrada->setEnabled(exibir);
    // The same width rule as FormResize, applied to the new visibility.
    definirLarguraPanelEntrada(exibir ? width() / 2 : LayoutPrincipal->width() - 15);
    AdjustButtons();
}

void TFPrincipal::resizeEvent(QResizeEvent *evento)
{
    QMainWindow::resizeEvent(evento);
    // Every resize reapplies the width rule, so a width set by dragging the bar gives way on the
    // next resize.
    FormResize();
}

bool TFPrincipal::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == PanelSaida && evento->type() == QEvent::Resize)
        PanelSaidaResize();
    // Resizes of the mapping grid's viewport reapply its column widths.
    if (objeto == GridConfigDadosSaida->viewport() && evento->type() == QEvent::Resize)
        aplicarLargurasConfig();
    // A key press the handler takes (it returns true) is consumed; any other goes on to the grid.
    if (objeto == GridConfigDadosSaida && evento->type() == QEvent::KeyPress
        && GridConfigDadosSaidaKeyDown(static_cast<QKeyEvent *>(evento)))
        return true;
    return QMainWindow::eventFilter(objeto, evento);
}
