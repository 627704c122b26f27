#pragma once
// A splitter bar: dragging it changes the size of the area before it (a width for a
// vertical bar, a height for a horizontal one), never below a minimum.

#include <QWidget>
#include <functional>

class Divisor : public QWidget {
    Q_OBJECT
public:
    Divisor(Qt::Orientation orientacao, std::function<int()> tamanho, std::function<void(int)> definir, int minimo,
            int espessura, QWidget *parent = nullptr);

signals:
    void arrastoTerminado();

protected:
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;

private:
    int posicao(const QPointF &global) const;
    Qt::Orientation orientacao_;
    std::function<int()> tamanho_;
    std::function<void(int)> definir_;
    int minimo_;
    int inicioMouse_ = 0, inicioTamanho_ = 0;
    bool arrastando_ = false;
};
