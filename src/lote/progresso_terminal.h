#pragma once
// Progress of a long run on standard error: shown only when standard error is a terminal
// and the run has taken more than a second, erased at the end and before any message.
// Each call also lets a signal stop a workbook being written (PararSeInterrompido).

#include <QElapsedTimer>
#include <QString>

class ProgressoTerminal {
public:
    explicit ProgressoTerminal(QString etapa);
    ~ProgressoTerminal();
    ProgressoTerminal(const ProgressoTerminal &) = delete;
    ProgressoTerminal &operator=(const ProgressoTerminal &) = delete;
    void etapa(const QString &nome);
    void operator()(int porMil);
    void apagar();

private:
    QString etapa_;
    QElapsedTimer relogio_;
    bool terminal_;
    bool mostrado_ = false;
    int ultimo_ = -1;
};
