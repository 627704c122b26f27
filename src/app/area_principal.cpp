/*
 * Lays the three children of the main window's client area side by side inside a margin of recuo_
 * on every side. Until definirFilhos runs, organizar() does nothing. Each resize, width change or
 * layout request reruns it, and a resize then emits redimensionada.
 */
#include "app/area_principal.h"

#include <QEvent>

AreaPrincipal::AreaPrincipal(int recuo, QWidget *parent) : QWidget(parent), recuo_(recuo)
{
    // The margin on both sides plus 40 pixels, so the inner area is never smaller than 40 by 40.
    setMinimumSize(2 * recuo_ + 40, 2 * recuo_ + 40);
}

void AreaPrincipal::definirFilhos(QWidget *entrada, QWidget *divisor, QWidget *saida)
{
    entrada_ = entrada, divisor_ = divisor, saida_ = saida;
    for (QWidget *w : {entrada, divisor, saida})
        w->setParent(this);
    organizar();
}

void AreaPrincipal::setLarguraEntrada(int largura)
{
    larguraEntrada_ = std::max(0, largura);
    organizar();
}

void AreaPrincipal::resizeEvent(QResizeEvent *)
{
    organizar();
    emit redimensionada();
}

bool AreaPrincipal::event(QEvent *evento)
{
    // Showing or hiding a panel rearranges the rest.
    if (evento->type() == QEvent::LayoutRequest)
        organizar();
    return QWidget::event(evento);
}

void AreaPrincipal::organizar()
{
    if (!entrada_)
        return;
    const QRect area = rect().adjusted(recuo_, recuo_, -recuo_, -recuo_);
    int x = area.left();
    if (entrada_->isVisibleTo(this)) {
        // Example: width 500 and recuo 8 give an area 484 wide; an input of 368 and a divider 4
        // wide leave 112 for the output.
        const int largura = std::min(larguraEntrada_, area.width());
        entrada_->setGeometry(x, area.top(), largura, area.height());
        x += largura;
    }
    if (divisor_->isVisibleTo(this)) {
        divisor_->setGeometry(x, area.top(), divisor_->width(), area.height());
        x += divisor_->width();
    }
    if (saida_->isVisibleTo(this))
        saida_->setGeometry(x, area.top(), std::max(0, area.right() + 1 - x), area.height());
}
