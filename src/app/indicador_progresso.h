#pragma once
// A transfer's bar for work that waits in an event loop of its own (a dialog's download):
// after about half a second, a bar in the given status bar tells the bytes moved. It
// processes no events itself; the window's long work uses TrabalhoJanela instead.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressBar;
class QStatusBar;

class IndicadorProgresso {
public:
    IndicadorProgresso(QStatusBar *barra, QString texto);
    ~IndicadorProgresso();
    IndicadorProgresso(const IndicadorProgresso &) = delete;
    IndicadorProgresso &operator=(const IndicadorProgresso &) = delete;

    // The bytes moved of the whole (total < 1: not known yet).
    void bytes(qint64 feitos, qint64 total);
    // How long work runs before the bar shows (tests make it show at once).
    static inline int atrasoMs = 500;

private:
    QPointer<QStatusBar> barra_;
    QString texto_;
    QProgressBar *progresso_ = nullptr;
    QElapsedTimer relogio_;
};
