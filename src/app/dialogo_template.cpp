/*
 * Shows a frameless modal dialog, a rounded panel with a shadow, holding two stacked pages over a
 * template table. The save page shows hashed user and template IDs and the template name. The open
 * page lists the table's rows through ModeloListaTemplates and a sorting proxy. prepararSalvar and
 * prepararAbrir each pick the page and the buttons shown. Selecting a row in the list moves the
 * table's current row with irPara, and open, delete and rename all act on that row; after any
 * change the model is reloaded and seguirAtualNaLista selects the table's current row again.
 * ObjetoTemplate carries the template in and out, BotaoPressionado records which button ended the
 * dialog, and ErroDados from the table is shown through Dialogos.
 */
#include "app/dialogo_template.h"

#include "servicos/biblioteca.h"
#include "templates/cliente_template.h"
#include "app/modelo_lista_templates.h"
#include "templates/registro_template.h"

#include <QFormLayout>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Widths for the list's first four columns, applied by FormActivate.
const int kLargurasLista[] = {80, 300, 250, 150};
// Space in pixels around the panel where the shadow is drawn; the outer layout and FormActivate
// both use it.
const int kMargemSombra = 12;

QPushButton *botao(const QString &nome, const QString &texto, QWidget *pai)
{
    // Every button is 100 px wide and never a default button.
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setFixedWidth(100);
    // Enter belongs to the list (it opens the selected template), not to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TFTemplate::TFTemplate(Dialogos &dialogos, ClienteTabelaTemplate &tabela, QWidget *principal)
    : QDialog(principal, Qt::Dialog | Qt::FramelessWindowHint), dialogos_(dialogos), tabela_(tabela)
{
    setObjectName(QStringLiteral("TFTemplate"));
    setWindowTitle(QStringLiteral("Template"));
    setModal(true);
    // Opaque around the panel: without a compositor a translucent window shows black there.
    setStyleSheet(QStringLiteral("TFTemplate { background: #D5DCE5; }"));

    // No frame of its own: a rounded panel with a shadow, its title on top.
    auto *fora = new QVBoxLayout(this);
    // These margins leave the shadow room to show around the panel.
    fora->setContentsMargins(kMargemSombra, kMargemSombra, kMargemSombra, kMargemSombra);
    auto *painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("PainelTemplate"));
    painel->setStyleSheet(QStringLiteral("#PainelTemplate { background: palette(window); border: 1px solid #B8C4D2;"
                                         " border-radius: 10px; }"));
    auto *sombra = new QGraphicsDropShadowEffect(painel);
    sombra->setBlurRadius(18);
    sombra->setOffset(0, 3);
    sombra->setColor(QColor(0, 0, 0, 110));
    // The effect is owned by the panel; an 18 px blur offset 3 px down.
    painel->setGraphicsEffect(sombra);
    fora->addWidget(painel);

    auto *v = new QVBoxLayout(painel);
    v->setContentsMargins(10, 8, 10, 10);
    auto *titulo = new QLabel(QStringLiteral("Template"), painel);
    titulo->setObjectName(QStringLiteral("TituloTemplate"));
    titulo->setAlignment(Qt::AlignCenter);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    // The title is 1.2 times its default point size.
    fonte.setPointSizeF(fonte.pointSizeF() * 1.2);
    titulo->setFont(fonte);
    v->addWidget(titulo);

    auto *barra = new QHBoxLayout;
    BotaoSalvar = botao(QStringLiteral("BotaoSalvar"), QStringLiteral("Salvar"), painel);
    BotaoAbrir = botao(QStringLiteral("BotaoAbrir"), QStringLiteral("Abrir"), painel);
    BotaoCancelar = botao(QStringLiteral("BotaoCancelar"), QStringLiteral("Cancelar"), painel);
    BotaoFechar = botao(QStringLiteral("BotaoFechar"), QStringLiteral("Fechar"), painel);
    BotaoExcluir = botao(QStringLiteral("BotaoExcluir"), QStringLiteral("Excluir"), painel);
    BotaoRenomear = botao(QStringLiteral("BotaoRenomear"), QStringLiteral("Renomear"), painel);
    // Salvar, Abrir, Cancelar and Fechar start in the bar; Excluir, the name field and Renomear
    // come after a 24 px gap.
    for (QPushButton *b : {BotaoSalvar, BotaoAbrir, BotaoCancelar, BotaoFechar})
        barra->addWidget(b);
    barra->addSpacing(24);
    barra->addWidget(BotaoExcluir);
    EditNovoNome = new QLineEdit(painel);
    EditNovoNome->setObjectName(QStringLiteral("EditNovoNome"));
    EditNovoNome->setPlaceholderText(QStringLiteral("Novo nome"));
    EditNovoNome->setMaxLength(200);
    EditNovoNome->setMaximumWidth(260);
    barra->addWidget(EditNovoNome);
    barra->addWidget(BotaoRenomear);
    // Hidden at first; only prepararAbrir shows them.
    for (QWidget *w : std::initializer_list<QWidget *>{BotaoExcluir, EditNovoNome, BotaoRenomear})
        w->setVisible(false);
    barra->addStretch(1);
    v->addLayout(barra);
    connect(BotaoSalvar, &QPushButton::clicked, this, &TFTemplate::BotaoSalvarClick);
    connect(BotaoAbrir, &QPushButton::clicked, this, &TFTemplate::BotaoAbrirClick);
    connect(BotaoCancelar, &QPushButton::clicked, this, &TFTemplate::BotaoCancelarClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &TFTemplate::BotaoFecharClick);
    connect(BotaoExcluir, &QPushButton::clicked, this, &TFTemplate::BotaoExcluirClick);
    connect(BotaoRenomear, &QPushButton::clicked, this, &TFTemplate::BotaoRenomearClick);

    paginas = new QStackedWidget(painel);
    // Both pages are made without a parent and become children of the stack when added.
    TabItem1 = montarPaginaSalvar();
    TabItem2 = montarPaginaAbrir();
    paginas->addWidget(TabItem1);
    paginas->addWidget(TabItem2);
    v->addWidget(paginas, 1);
}

QWidget *TFTemplate::montarPaginaSalvar()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TabItem1"));
    pagina->setWindowTitle(QStringLiteral("Informações Pessoais"));
    auto *form = new QFormLayout(pagina);
    const auto edit = [pagina](const QString &nome, bool somenteLeitura) {
        auto *e = new QLineEdit(pagina);
        e->setObjectName(nome);
        e->setReadOnly(somenteLeitura);
        return e;
    };
    // The two ID fields are read-only: prepararSalvar fills them, and the template ID then follows
    // the name as it is typed.
    EditIDUsuario = edit(QStringLiteral("EditIDUsuario"), true);
    EditNomeTemplate = edit(QStringLiteral("EditNomeTemplate"), false);
    EditIDTemplate = edit(QStringLiteral("EditIDTemplate"), true);
    form->addRow(QStringLiteral("ID Usuário"), EditIDUsuario);
    form->addRow(QStringLiteral("Nome Template"), EditNomeTemplate);
    form->addRow(QStringLiteral("ID Template"), EditIDTemplate);
    // textEdited fires for typing only, not for setText, so filling the name in prepararSalvar
    // does not trigger it.
    connect(EditNomeTemplate, &QLineEdit::textEdited, this, &TFTemplate::EditNomeTemplateTyping);
    return pagina;
}

QWidget *TFTemplate::montarPaginaAbrir()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TabItem2"));
    pagina->setWindowTitle(QStringLiteral("Relação"));
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(0, 0, 0, 0);
    modelo_ = new ModeloListaTemplates(tabela_, this);
    ordem_ = new QSortFilterProxyModel(this);
    ordem_->setSourceModel(modelo_);
    // Sorting uses the model's Qt::EditRole values rather than the displayed text, ignoring case.
    ordem_->setSortRole(Qt::EditRole);
    ordem_->setSortCaseSensitivity(Qt::CaseInsensitive);
    TMSFNCGridTemplate = new QTableView(pagina);
    TMSFNCGridTemplate->setObjectName(QStringLiteral("TMSFNCGridTemplate"));
    TMSFNCGridTemplate->setModel(ordem_);
    TMSFNCGridTemplate->setSortingEnabled(true);
    // A sort column of -1 means no column is sorted at first, so rows keep the model's order.
    TMSFNCGridTemplate->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The list is read-only and selects one whole row at a time.
    TMSFNCGridTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TMSFNCGridTemplate->setSelectionBehavior(QAbstractItemView::SelectRows);
    TMSFNCGridTemplate->setSelectionMode(QAbstractItemView::SingleSelection);
    TMSFNCGridTemplate->verticalHeader()->hide();
    TMSFNCGridTemplate->horizontalHeader()->setStretchLastSection(false);
    // eventFilter catches Enter and Escape on the list.
    TMSFNCGridTemplate->installEventFilter(this);
    v->addWidget(TMSFNCGridTemplate);
    // The proxy row is mapped back to the model row so the table's current row follows the sorted
    // list's selection; an invalid index is ignored.
    connect(TMSFNCGridTemplate->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    tabela_.irPara(ordem_->mapToSource(atual).row());
            });
    return pagina;
}

void TFTemplate::prepararSalvar(const TTemplateVO &registro)
{
    paginas->setCurrentWidget(TabItem1);
    ObjetoTemplate = registro;
    BotaoAbrir->setVisible(false);
    BotaoSalvar->setVisible(true);
    // The user's ID is shown as the MD5 of its decimal digits, and the template ID as the MD5 of
    // the name.
    EditIDUsuario->setText(GerarMD5(QString::number(registro.IdUsuario)));
    EditNomeTemplate->setText(registro.Nome);
    EditIDTemplate->setText(GerarMD5(registro.Nome));
    // A stored template (Id above 0) keeps its name; a new one can be named.
    EditNomeTemplate->setReadOnly(registro.Id > 0);
}

bool TFTemplate::prepararAbrir()
{
    paginas->setCurrentWidget(TabItem2);
    // An open table is refreshed, otherwise opened; on ErroDados the error is shown and false
    // returned, with the page switched but the buttons unchanged.
    try {
        if (tabela_.ativa())
            tabela_.atualizar();
        tabela_.abrir();
    } catch (const ErroDados &e) {
        dialogos_.erro(e.mensagem());
        return false;
    }
    modelo_->recarregar();
    seguirAtualNaLista();
    BotaoAbrir->setVisible(true);
    BotaoSalvar->setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{BotaoExcluir, EditNovoNome, BotaoRenomear})
        w->setVisible(true);
    return true;
}

void TFTemplate::seguirAtualNaLista()
{
    // A negative current row selects nothing; otherwise the model row is mapped to where it sits
    // in the sorted list.
    if (tabela_.linhaAtual() >= 0)
        TMSFNCGridTemplate->setCurrentIndex(ordem_->mapFromSource(modelo_->index(tabela_.linhaAtual(), 0)));
}

void TFTemplate::BotaoExcluirClick()
{
    // Without a current row there is nothing to delete.
    if (tabela_.linhaAtual() < 0) {
        dialogos_.aviso(QStringLiteral("Selecione o template a excluir."));
        return;
    }
    // The question names the current row's template, and the answer goes to ExcluirTemplate.
    dialogos_.perguntar(QStringLiteral("Você deseja excluir o template \"%1\"? Ele deixa de existir para toda a equipe.")
                            .arg(tabela_.campoTexto(QStringLiteral("NOME"))),
                        [this](Resposta r) { ExcluirTemplate(r); });
}

void TFTemplate::ExcluirTemplate(Resposta AResult)
{
    if (AResult != Resposta::Sim)
        return;
    try {
        // After deletion the list is reloaded and selects whatever row the table is on now.
        tabela_.excluirAtual();
    } catch (const ErroDados &e) {
        dialogos_.erro(e.mensagem());
        return;
    }
    modelo_->recarregar();
    seguirAtualNaLista();
}

void TFTemplate::BotaoRenomearClick()
{
    // Trimmed, so a name of only spaces counts as empty.
    const QString novo = EditNovoNome->text().trimmed();
    if (tabela_.linhaAtual() < 0 || novo.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Selecione o template e escreva o novo nome."));
        EditNovoNome->setFocus();
        return;
    }
    try {
        // NOME and MD5_NOME change together, the second the MD5 of the first as on the save page;
        // on error the typed name stays in the field.
        tabela_.editar();
        tabela_.definirCampo(QStringLiteral("NOME"), novo);
        tabela_.definirCampo(QStringLiteral("MD5_NOME"), GerarMD5(novo));
        tabela_.aplicarAtualizacoes();
    } catch (const ErroDados &e) {
        dialogos_.erro(e.mensagem());
        return;
    }
    EditNovoNome->clear();
    modelo_->recarregar();
    seguirAtualNaLista();
}

QRect TFTemplate::areaSobre(const QRect &principal)
{
    // A dialog over the window, not in its place: a share of its size, never more than a
    // list needs nor less than the buttons and a few rows, centred on it.
    const QSize minimo(std::min(560, principal.width()), std::min(360, principal.height()));
    // For a 1600x1000 window, 70% is 1120x700, capped to 1100x700; for 700x400 it is 490x280,
    // raised to the 560x360 minimum. A window smaller than 560x360 sets the minimum to its own
    // size.
    const QSize tamanho = QSize(principal.width() * 7 / 10, principal.height() * 7 / 10)
                              .boundedTo(QSize(1100, 720))
                              .expandedTo(minimo);
    QRect area(QPoint(), tamanho);
    area.moveCenter(principal.center());
    return area;
}

void TFTemplate::FormActivate()
{
    // Without a parent the geometry is left as it is.
    if (QWidget *principal = parentWidget() ? parentWidget()->window() : nullptr) {
        // The panel is drawn inside the shadow's margin; the panel keeps the placement.
        setGeometry(areaSobre(principal->geometry())
                        .adjusted(-kMargemSombra, -kMargemSombra, kMargemSombra, kMargemSombra));
    }
    // Runs on every activation, so widths the user dragged are set back.
    for (int c = 0; c < int(std::size(kLargurasLista)); ++c)
        TMSFNCGridTemplate->setColumnWidth(c, kLargurasLista[c]);
}

void TFTemplate::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormActivate();
    // The user starts where there is something to do: the list to choose from, or the
    // name to type (the save button when the name cannot change).
    if (paginas->currentWidget() == TabItem2)
        TMSFNCGridTemplate->setFocus();
    else if (!EditNomeTemplate->isReadOnly())
        EditNomeTemplate->setFocus();
    else
        BotaoSalvar->setFocus();
}

bool TFTemplate::event(QEvent *evento)
{
    // Each time the dialog becomes the active window, the size and column widths are applied
    // again.
    if (evento->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(evento);
}

// Recomputes the ID on every keystroke, so it always matches the name shown.
void TFTemplate::EditNomeTemplateTyping() { EditIDTemplate->setText(GerarMD5(EditNomeTemplate->text())); }

void TFTemplate::BotaoSalvarClick()
{
    // Recorded before the check, so it reads Salvar even when the name is missing.
    BotaoPressionado = QStringLiteral("Salvar");
    if (EditNomeTemplate->text().isEmpty()) {
        dialogos_.aviso(QStringLiteral("Informe um nome para o Template"));
        EditNomeTemplate->setFocus();
        return;
    }
    dialogos_.perguntar(QStringLiteral("Você gostaria de salvar o template?"),
                        [this](Resposta r) { SalvarTemplate(r); });
}

void TFTemplate::SalvarTemplate(Resposta AResult)
{
    if (AResult != Resposta::Sim)
        return;
    try {
        tabela_.abrir();
        // An Id of 0 or less is a new row; otherwise the row is found by Id, since the list's
        // current row may be another one.
        if (ObjetoTemplate.Id <= 0) {
            tabela_.inserir();
        } else {
            // The open template's own row, wherever the list stands now.
            if (!tabela_.localizar(ObjetoTemplate.Id))
                throw ErroDados(QStringLiteral("O template \"%1\" (ID %2) não existe mais no servidor.")
                                    .arg(ObjetoTemplate.Nome)
                                    .arg(ObjetoTemplate.Id));
            tabela_.editar();
        }
        // Fills the row from ObjetoTemplate and the two edited fields, then posts and sends the
        // changes.
        GravarTemplateNaLinha(tabela_, ObjetoTemplate, EditNomeTemplate->text(), EditIDTemplate->text());
        tabela_.postar();
        tabela_.aplicarAtualizacoes();
    } catch (const ErroDados &e) {
        dialogos_.erro(e.mensagem());
        return;
    }
    // The opener takes the stored template over: the next save updates it.
    ObjetoTemplate.Id = tabela_.campoInteiro(QStringLiteral("ID"));
    ObjetoTemplate.Nome = EditNomeTemplate->text();
    ObjetoTemplate.Md5Nome = EditIDTemplate->text();
    dialogos_.aviso(QStringLiteral("Template salvo com sucesso"));
    accept();
}

void TFTemplate::BotaoAbrirClick()
{
    BotaoPressionado = QStringLiteral("Abrir");
    // Reads the table's current row, the one the list selection moved to through irPara.
    ObjetoTemplate = LerTemplateDaLinha(tabela_);
    accept();
}

void TFTemplate::BotaoCancelarClick()
{
    BotaoPressionado = QStringLiteral("Cancelar");
    reject();
}

void TFTemplate::BotaoFecharClick()
{
    BotaoPressionado = QStringLiteral("Fechar");
    reject();
}

bool TFTemplate::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only key presses on the list are caught: Enter opens and Escape cancels, and other keys pass
    // on.
    if (objeto == TMSFNCGridTemplate && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            BotaoAbrirClick();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            BotaoCancelarClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
