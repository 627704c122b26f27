#pragma once
// Progress of a long run on standard error: shown only when standard error is a terminal
// and the run has taken more than a second, and erased at the end.

#include <QElapsedTimer>
#include <QString>

class ProgressoTerminal {
public:
    explicit ProgressoTerminal(QString etapa);
    ~ProgressoTerminal();
    void etapa(const QString &nome);
    void operator()(int porMil);

private:
    QString etapa_;
    QElapsedTimer relogio_;
    bool terminal_;
    bool mostrado_ = false;
    int ultimo_ = -1;
};
