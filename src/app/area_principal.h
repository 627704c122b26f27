#pragma once
// The client area of the main window: the input panel at the left with its own width,
// the vertical splitter, and the output panel filling the rest. Hidden children take
// no room. The input panel is never wider than the room there is.

#include <QWidget>

class AreaPrincipal : public QWidget {
    Q_OBJECT
public:
    AreaPrincipal(int recuo, QWidget *parent = nullptr);
    void definirFilhos(QWidget *entrada, QWidget *divisor, QWidget *saida);

    int larguraEntrada() const { return larguraEntrada_; }
    void setLarguraEntrada(int largura);
    void organizar();

signals:
    void redimensionada();

protected:
    void resizeEvent(QResizeEvent *evento) override;
    bool event(QEvent *evento) override;

private:
    int recuo_;
    int larguraEntrada_ = 368;
    QWidget *entrada_ = nullptr, *divisor_ = nullptr, *saida_ = nullptr;
};
