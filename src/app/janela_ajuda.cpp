/*
 * Builds the help window: a search row above a splitter that holds the contents list and the guide
 * loaded from the program's resources. The contents list comes from a walk over the loaded
 * document's heading blocks. For each entry it keeps the anchor it scrolls to and, in inicios_,
 * the block's start position, with the list's rows and inicios_ sharing one index. Picking an
 * entry scrolls the text to its anchor. Enter in the search box goes to the next match and marks
 * that match's section in the list without scrolling the text again.
 */
#include "app/janela_ajuda.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The qrc scheme reads the guide from the Qt resource system, so it ships inside the program.
const char *const kGuia = "qrc:/ajuda/guia.html";
// The item data role that holds an entry's anchor name, just above Qt's own roles.
constexpr int kPapelAncora = Qt::UserRole + 1;
} // namespace

// Qt::Window makes the dialog a top-level window with its own frame while it keeps its parent.
JanelaAjuda::JanelaAjuda(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("JanelaAjuda"));
    setWindowTitle(QStringLiteral("Ajuda do Vexo Plandora"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("O guia do usuário, com o sumário à esquerda e uma busca."));

    auto *v = new QVBoxLayout(this);
    auto *linhaBusca = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("&Procurar:"), this);
    Busca = new QLineEdit(this);
    Busca->setObjectName(QStringLiteral("BuscaAjuda"));
    Busca->setPlaceholderText(QStringLiteral("palavra ou expressão; Enter vai à próxima"));
    Busca->setClearButtonEnabled(true);
    Busca->setAccessibleName(QStringLiteral("Procurar no guia"));
    Busca->setAccessibleDescription(QStringLiteral("Digite o que procura e tecle Enter para ir ao próximo trecho."));
    // The buddy makes the label's mnemonic (Alt+P) put the focus in the search box.
    rotulo->setBuddy(Busca);
    Resultado = new QLabel(this);
    Resultado->setObjectName(QStringLiteral("ResultadoBuscaAjuda"));
    linhaBusca->addWidget(rotulo);
    linhaBusca->addWidget(Busca, 1);
    linhaBusca->addWidget(Resultado);
    v->addLayout(linhaBusca);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    Sumario = new QListWidget(divisor);
    Sumario->setObjectName(QStringLiteral("SumarioAjuda"));
    Sumario->setAccessibleName(QStringLiteral("Sumário"));
    Sumario->setAccessibleDescription(QStringLiteral("As seções do guia; escolha uma para lê-la."));
    Texto = new QTextBrowser(divisor);
    Texto->setObjectName(QStringLiteral("TextoAjuda"));
    // Links are not handed to the system's browser; the QTextBrowser follows them itself, within
    // the guide.
    Texto->setOpenExternalLinks(false);
    Texto->setAccessibleName(QStringLiteral("Texto do guia"));
    Texto->setAccessibleDescription(QStringLiteral("O guia do usuário; os links levam a outras seções."));
    divisor->addWidget(Sumario);
    divisor->addWidget(Texto);
    divisor->setStretchFactor(1, 1);
    v->addWidget(divisor, 1);

    // The source is set before montarSumario, which walks the document this load produces.
    Texto->setSource(QUrl(QString::fromLatin1(kGuia)));
    montarSumario();
    // The contents list as wide as its longest entry.
    divisor->setSizes({Sumario->sizeHintForColumn(0) + 2 * Sumario->frameWidth() + 12, 640});

    connect(Sumario, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // A null item, as when the list's current entry is cleared, scrolls nothing.
        if (item)
            Texto->scrollToAnchor(item->data(kPapelAncora).toString());
    });
    connect(Busca, &QLineEdit::returnPressed, this, [this] { procurar(Busca->text()); });
    // Any edit of the term clears the earlier "Nada encontrado." note.
    connect(Busca, &QLineEdit::textChanged, this, [this] { Resultado->clear(); });
    resize(960, 680);
}

void JanelaAjuda::montarSumario()
{
    // One entry per section heading (and its subsections, indented), in the guide's order.
    for (QTextBlock bloco = Texto->document()->begin(); bloco.isValid(); bloco = bloco.next()) {
        const int nivel = bloco.blockFormat().headingLevel();
        // Only level-2 and level-3 headings become entries; ordinary blocks (level 0), level-1
        // headings and deeper levels are skipped.
        if (nivel < 2 || nivel > 3)
            continue;
        QString ancora;
        // The anchor is the first anchor name found on the heading's fragments; if there is none,
        // value(0) leaves it empty.
        for (auto it = bloco.begin(); !it.atEnd() && ancora.isEmpty(); ++it)
            ancora = it.fragment().charFormat().anchorNames().value(0);
        // Level-3 entries are indented by four spaces, which secaoAtual trims away again.
        auto *item = new QListWidgetItem((nivel == 3 ? QStringLiteral("    ") : QString()) + bloco.text().trimmed());
        item->setData(kPapelAncora, ancora);
        Sumario->addItem(item);
        // Appended in step with addItem, so row i and inicios_[i] always describe the same
        // heading.
        inicios_ << bloco.position();
    }
}

int JanelaAjuda::indiceSecao() const
{
    const int posicao = Texto->textCursor().position();
    int secao = -1;
    // inicios_ rises with the document, so the walk stops at the first section starting past the
    // cursor. Example: starts 0, 120 and 400 with the cursor at 130 give section 1; a cursor
    // before the first heading gives -1.
    for (int i = 0; i < inicios_.size() && inicios_[i] <= posicao; ++i)
        secao = i;
    return secao;
}

QString JanelaAjuda::secaoAtual() const
{
    const int secao = indiceSecao();
    return secao >= 0 ? Sumario->item(secao)->text().trimmed() : QString();
}

void JanelaAjuda::seguirSecao()
{
    // The contents list shows where the reader is, without scrolling the text again.
    if (const int secao = indiceSecao(); secao >= 0) {
        // The blocker keeps currentItemChanged from firing, which would scroll to the section's
        // heading and away from the match.
        const QSignalBlocker bloqueio(Sumario);
        Sumario->setCurrentRow(secao);
    }
}

bool JanelaAjuda::procurar(const QString &termo)
{
    // A blank or space-only term searches nothing and leaves the note as it was.
    if (termo.trimmed().isEmpty())
        return false;
    // find searches forward from the current cursor and selects the match, so each Enter moves
    // past the previous one.
    bool achou = Texto->find(termo);
    if (!achou) {
        // From the start again.
        QTextCursor inicio(Texto->document());
        Texto->setTextCursor(inicio);
        // A second miss, searching from the very start, means the text holds the term nowhere.
        achou = Texto->find(termo);
    }
    Resultado->setText(achou ? QString() : QStringLiteral("Nada encontrado."));
    if (achou)
        seguirSecao();
    return achou;
}
