#pragma once
// Runs a window command and cancels it as a user would, at a chosen point of its progress:
// the first time the bar in the status bar satisfies `quando`, "Cancelar" is clicked through
// the window as a real mouse clicks it (or Escape pressed). The bar shows from the first step
// on, and no time is waited for.
#include "app/indicador_progresso.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>

struct CancelamentoRoteirizado {
    std::function<bool(const QProgressBar &barra)> quando = [](const QProgressBar &) { return true; };
    bool escape = false;
    int cancelamentos = 0;
    QString textoDaBarra; // what the bar said when the command was cancelled
    QString textoDoBotao; // and the button beside it

    void executar(QMainWindow &janela, const std::function<void()> &comando)
    {
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto *cancelar = janela.statusBar()->findChild<QPushButton *>("BotaoCancelarProgresso");
            auto *barra = janela.statusBar()->findChild<QProgressBar *>();
            if (!cancelar || !barra || cancelamentos > 0 || !quando(*barra))
                return;
            ++cancelamentos;
            textoDaBarra = barra->text();
            textoDoBotao = cancelar->text();
            if (escape)
                QTest::keyClick(janela.centralWidget(), Qt::Key_Escape);
            else // through the window, which passes it on to the button as a real click
                QTest::mouseClick(janela.windowHandle(), Qt::LeftButton, {},
                                  cancelar->mapTo(&janela, cancelar->rect().center()));
        });
        vigia.start(0);
        IndicadorProgresso::atrasoMs = 0;
        comando();
        IndicadorProgresso::atrasoMs = 500;
        vigia.stop();
    }
};
