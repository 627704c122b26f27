#pragma once
// A layout that lines its widgets up left to right and goes on in a new row when the
// width runs out, as words in a paragraph: every control of a bar stays in reach at any
// width, with no overflow menu.

#include <QLayout>
#include <QList>

class LayoutFluxo : public QLayout {
public:
    explicit LayoutFluxo(QWidget *pai, int espacamento = 6);
    ~LayoutFluxo() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int indice) const override;
    QLayoutItem *takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int largura) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &area) override;

private:
    // Places the items in area (or only measures, when aplicar is false); the height used.
    int dispor(const QRect &area, bool aplicar) const;
    QList<QLayoutItem *> itens_;
    int espacamento_;
    int larguraDisposta_ = 0, alturaDisposta_ = -1;
};
