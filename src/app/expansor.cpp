/*
 * Builds the expander as a vertical stack: a header row (fold button, check box, caption) above a
 * content area whose layout callers fill through conteudo(). Both controls start checked, so the
 * area starts open and enabled. Toggling the fold button shows or hides the area, sets the height
 * cap and emits expandidoAlterado. The check box only enables or disables the area.
 */
#include "app/expansor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

Expansor::Expansor(const QString &titulo, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *cabecalho = new QWidget(this);
    // This object name is what gives the header its background from the application style sheet.
    cabecalho->setObjectName(QStringLiteral("CabecalhoExpansor"));
    auto *linha = new QHBoxLayout(cabecalho);
    linha->setContentsMargins(4, 2, 4, 2);
    dobrar_ = new QToolButton(cabecalho);
    dobrar_->setArrowType(Qt::DownArrow);
    dobrar_->setAutoRaise(true);
    dobrar_->setCheckable(true);
    // Checked means open; expandido() reads this state, and setExpandido goes through the same
    // toggled handler as a click.
    dobrar_->setChecked(true);
    caixa_ = new QCheckBox(cabecalho);
    caixa_->setChecked(true);
    titulo_ = new QLabel(titulo, cabecalho);
    // Selectable, so a path shown in the caption can be copied.
    titulo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path in the caption must not widen the window.
    titulo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linha->addWidget(dobrar_);
    linha->addWidget(caixa_);
    // Stretch 1 gives the caption all the spare width of the header row.
    linha->addWidget(titulo_, 1);
    layout->addWidget(cabecalho);

    area_ = new QWidget(this);
    conteudo_ = new QVBoxLayout(area_);
    conteudo_->setContentsMargins(0, 0, 0, 0);
    conteudo_->setSpacing(0);
    // The content area takes all the spare height below the header.
    layout->addWidget(area_, 1);

    dobrar_->setAccessibleName(QStringLiteral("Recolher %1").arg(titulo));
    dobrar_->setAccessibleDescription(
        QStringLiteral("Recolhe a área \"%1\" e dá o espaço à área vizinha; de novo, mostra-a.").arg(titulo));
    caixa_->setAccessibleName(QStringLiteral("Ativar %1").arg(titulo));
    caixa_->setAccessibleDescription(
        QStringLiteral("Desmarcada, o conteúdo da área \"%1\" fica desativado.").arg(titulo));

    connect(dobrar_, &QToolButton::toggled, this, [this](bool aberto) {
        dobrar_->setArrowType(aberto ? Qt::DownArrow : Qt::RightArrow);
        area_->setVisible(aberto);
        // Folded, only the header stays: the room of the content goes to the neighbours.
        setMaximumHeight(aberto ? QWIDGETSIZE_MAX : minimumSizeHint().height());
        emit expandidoAlterado(aberto);
    });
    // The box's state goes straight to the content area; the header, with the box and the fold
    // button, stays enabled.
    connect(caixa_, &QCheckBox::toggled, area_, &QWidget::setEnabled);
}

void Expansor::setTitulo(const QString &titulo)
{
    titulo_->setText(titulo);
    // The tooltip shows the whole caption where the ignored width policy cuts the label short.
    titulo_->setToolTip(titulo);
}

QString Expansor::titulo() const { return titulo_->text(); }

bool Expansor::expandido() const { return dobrar_->isChecked(); }

// Setting the state it already has emits no toggled, so neither the signal nor any size change
// follows.
void Expansor::setExpandido(bool aberto) { dobrar_->setChecked(aberto); }
