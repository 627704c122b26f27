#pragma once
// Shows long work: after about half a second, a busy cursor and a progress bar in the
// status bar; the window keeps repainting (user input waits until the work ends).

#include <QElapsedTimer>
#include <QPointer>

class QProgressBar;
class QStatusBar;

class IndicadorProgresso {
public:
    explicit IndicadorProgresso(QStatusBar *barra, QString texto);
    ~IndicadorProgresso();
    IndicadorProgresso(const IndicadorProgresso &) = delete;
    IndicadorProgresso &operator=(const IndicadorProgresso &) = delete;

    void operator()(int porMil);

private:
    QPointer<QStatusBar> barra_;
    QString texto_;
    QProgressBar *progresso_ = nullptr;
    QElapsedTimer relogio_;
    bool cursorTrocado_ = false;
    const IndicadorProgresso *externo_; // the indicator this one works inside, if any
};
