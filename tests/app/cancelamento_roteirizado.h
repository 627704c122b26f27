#pragma once
// Runs a window command and cancels it as a user would, at a chosen point of its progress:
// the first time the work tells a progress that satisfies `quando` (the bar's text, as
// "Salvando planilha 2 de 2 40%", and its thousandths), "Cancelar" is clicked through the
// window as a real mouse clicks it (or Escape pressed). The work waits at that step until
// the click was made, so the point is the same on a fast machine and a slow one; the
// command's work is then waited for to its end.
#include "app/janela_principal.h"
#include "app/trabalho_janela.h"
#include "janela_de_teste.h"

#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QStatusBar>
#include <QTest>
#include <functional>

struct CancelamentoRoteirizado {
    std::function<bool(const QString &texto, int porMil)> quando = [](const QString &, int) { return true; };
    bool escape = false;
    int cancelamentos = 0;
    QString textoDaBarra; // what the bar said when the command was cancelled
    QString textoDoBotao; // and the button beside it

    void executar(TFPrincipal &janela, const std::function<void()> &comando)
    {
        QSemaphore clicado;
        bool disparado = false; // on the worker's thread
        QString formato;
        const QMetaObject::Connection ligacao = QObject::connect(
            &janela.trabalho(), &TrabalhoJanela::iniciado, &janela.trabalho(), [&](AndamentoTrabalho *andamento) {
                formato = QStringLiteral("%p%");
                QObject::connect(
                    andamento, &AndamentoTrabalho::formatoAlterado, andamento,
                    [&](const QString &novo) { formato = novo; }, Qt::DirectConnection);
                QObject::connect(
                    andamento, &AndamentoTrabalho::porMilAlterado, andamento,
                    [&](int porMil) {
                        QString texto = formato;
                        texto.replace(QStringLiteral("%p"), QString::number(porMil / 10)).replace("%%", "%");
                        if (disparado || !quando(texto, porMil))
                            return;
                        disparado = true;
                        QMetaObject::invokeMethod(&janela, [&, texto] {
                            clicar(janela, texto);
                            clicado.release();
                        });
                        clicado.tryAcquire(1, 30000);
                    },
                    Qt::DirectConnection);
            });
        TrabalhoJanela::atrasoMs = 0;
        AndamentoTrabalho::intervaloAvisosMs = 0;
        comando();
        AguardarTrabalho(janela);
        TrabalhoJanela::atrasoMs = 500;
        AndamentoTrabalho::intervaloAvisosMs = 50;
        QObject::disconnect(ligacao);
    }

private:
    void clicar(TFPrincipal &janela, const QString &texto)
    {
        auto *cancelar = janela.statusBar()->findChild<QPushButton *>("BotaoCancelarProgresso");
        if (!cancelar)
            return;
        ++cancelamentos;
        textoDaBarra = texto;
        textoDoBotao = cancelar->text();
        if (escape)
            QTest::keyClick(janela.centralWidget(), Qt::Key_Escape);
        else // through the window, which passes it on to the button as a real click
            QTest::mouseClick(janela.windowHandle(), Qt::LeftButton, {},
                              cancelar->mapTo(&janela, cancelar->rect().center()));
    }
};
