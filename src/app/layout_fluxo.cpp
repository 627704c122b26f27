#include "app/layout_fluxo.h"

#include <QWidget>
#include <algorithm>

LayoutFluxo::LayoutFluxo(QWidget *pai, int espacamento) : QLayout(pai), espacamento_(espacamento) {}

LayoutFluxo::~LayoutFluxo()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void LayoutFluxo::addItem(QLayoutItem *item) { itens_.append(item); }

int LayoutFluxo::count() const { return int(itens_.size()); }

QLayoutItem *LayoutFluxo::itemAt(int indice) const { return itens_.value(indice); }

QLayoutItem *LayoutFluxo::takeAt(int indice)
{
    return indice >= 0 && indice < itens_.size() ? itens_.takeAt(indice) : nullptr;
}

Qt::Orientations LayoutFluxo::expandingDirections() const { return {}; }

bool LayoutFluxo::hasHeightForWidth() const { return true; }

int LayoutFluxo::heightForWidth(int largura) const { return dispor(QRect(0, 0, largura, 0), false); }

QSize LayoutFluxo::minimumSize() const
{
    // As narrow as its widest control: the rest goes to further rows. As low as the rows
    // it needs at the width it has, so that what holds it (a splitter, which knows no
    // height for a width) leaves them their room.
    QSize tamanho;
    for (const QLayoutItem *item : itens_)
        if (!item->isEmpty())
            tamanho = tamanho.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    tamanho += QSize(m.left() + m.right(), m.top() + m.bottom());
    if (larguraDisposta_ > 0)
        tamanho.setHeight(std::max(tamanho.height(), heightForWidth(larguraDisposta_)));
    return tamanho;
}

QSize LayoutFluxo::sizeHint() const
{
    // One row of everything.
    int largura = 0, altura = 0;
    for (const QLayoutItem *item : itens_) {
        if (item->isEmpty())
            continue;
        largura += (largura > 0 ? espacamento_ : 0) + item->sizeHint().width();
        altura = std::max(altura, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {largura + m.left() + m.right(), altura + m.top() + m.bottom()};
}

void LayoutFluxo::setGeometry(const QRect &area)
{
    QLayout::setGeometry(area);
    larguraDisposta_ = area.width();
    const int altura = dispor(area, true);
    if (altura != alturaDisposta_) {
        // Another number of rows: what holds the bar asks its least height again, once
        // this layout pass is over.
        alturaDisposta_ = altura;
        QMetaObject::invokeMethod(
            this,
            [this] {
                invalidate();
                if (QWidget *w = parentWidget())
                    w->updateGeometry();
            },
            Qt::QueuedConnection);
    }
}

int LayoutFluxo::dispor(const QRect &area, bool aplicar) const
{
    const QRect util = area.marginsRemoved(contentsMargins());
    int x = util.x(), y = util.y(), alturaLinha = 0;
    // Items of one row share its height, centred on it.
    QList<QPair<QLayoutItem *, QRect>> linha;
    const auto fecharLinha = [&] {
        if (aplicar)
            for (auto &[item, rect] : linha)
                item->setGeometry(QRect(rect.x(), rect.y() + (alturaLinha - rect.height()) / 2, rect.width(),
                                        rect.height()));
        linha.clear();
    };
    for (QLayoutItem *item : itens_) {
        if (item->isEmpty())
            continue;
        const QSize tamanho = item->sizeHint().boundedTo(QSize(util.width(), QWIDGETSIZE_MAX));
        if (x > util.x() && x + tamanho.width() > util.right() + 1) {
            fecharLinha();
            x = util.x();
            y += alturaLinha + espacamento_;
            alturaLinha = 0;
        }
        linha.append({item, QRect(QPoint(x, y), tamanho)});
        x += tamanho.width() + espacamento_;
        alturaLinha = std::max(alturaLinha, tamanho.height());
    }
    fecharLinha();
    const QMargins m = contentsMargins();
    return y + alturaLinha - util.y() + m.top() + m.bottom();
}
