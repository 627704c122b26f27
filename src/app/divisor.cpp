/*
 * Implements the drag of the splitter bar. A left-button press records the pointer's screen
 * position and the current size from the size getter. Each move then passes start size plus
 * pointer travel, clamped, to the setter, and the release emits arrastoTerminado. Otherwise the
 * bar only has a fixed thickness across its axis, a split cursor and the style's splitter drawing.
 */
#include "app/divisor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

Divisor::Divisor(Qt::Orientation orientacao, std::function<int()> tamanho, std::function<void(int)> definir, int minimo,
                 int espessura, QWidget *parent)
    : QWidget(parent), orientacao_(orientacao), tamanho_(std::move(tamanho)), definir_(std::move(definir)),
      minimo_(minimo)
{
    // A vertical bar separates left from right, so its thickness is a width and its drag follows
    // the x axis.
    if (orientacao_ == Qt::Vertical) {
        setFixedWidth(espessura);
        setCursor(Qt::SplitHCursor);
    } else {
        setFixedHeight(espessura);
        setCursor(Qt::SplitVCursor);
    }
}

int Divisor::posicao(const QPointF &global) const { return int(orientacao_ == Qt::Vertical ? global.x() : global.y()); }

void Divisor::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton)
        return;
    arrastando_ = true;
    // Global positions keep the travel right even while the bar itself moves under the pointer.
    inicioMouse_ = posicao(evento->globalPosition());
    inicioTamanho_ = tamanho_();
}

void Divisor::mouseMoveEvent(QMouseEvent *evento)
{
    if (!arrastando_)
        return;
    const QWidget *pai = parentWidget();
    // The area may grow until only the minimum is left after it; with no parent, 1 << 20 stands
    // for no real limit. Example: a parent 900 wide with minimo_ 220 keeps sizes within 220..680.
    const int limite = pai ? (orientacao_ == Qt::Vertical ? pai->width() : pai->height()) - minimo_ : 1 << 20;
    // std::max keeps the upper bound at least the lower one when the parent is narrower than twice
    // the minimum, where std::clamp with bounds reversed would be undefined.
    const int tamanho = std::clamp(inicioTamanho_ + posicao(evento->globalPosition()) - inicioMouse_, minimo_,
                                   std::max(minimo_, limite));
    definir_(tamanho);
}

void Divisor::mouseReleaseEvent(QMouseEvent *evento)
{
    // Only a drag started by the left button ends here; releases of other buttons pass without the
    // signal.
    if (arrastando_ && evento->button() == Qt::LeftButton) {
        arrastando_ = false;
        emit arrastoTerminado();
    }
}

void Divisor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opcao;
    opcao.initFrom(this);
    // State_Horizontal tells the style that the split pieces sit side by side, as they do for a
    // vertical bar.
    opcao.state = orientacao_ == Qt::Vertical ? QStyle::State_Horizontal : QStyle::State_None;
    style()->drawControl(QStyle::CE_Splitter, &opcao, &p, this);
}
