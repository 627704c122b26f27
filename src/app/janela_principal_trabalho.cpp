// The window's long work on its worker: the commands that change the data wait while it
// runs, the rest of the window (scrolling, folding, resizing) stays at hand, and closing
// the window stops the work first.

#include "app/janela_principal.h"

#include "app/barra_formatos.h"
#include "app/barra_registros.h"
#include "app/trabalho_janela.h"
#include "app/falha_trabalho.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

void TFPrincipal::ligarTrabalho()
{
    trabalho_ = new TrabalhoJanela(this, statusBar());
    connect(trabalho_, &TrabalhoJanela::emCursoAlterado, this, &TFPrincipal::bloquearComandos);
}

bool TFPrincipal::trabalhando() const { return trabalho_->emCurso(); }

void TFPrincipal::aguardarTrabalho()
{
    if (!trabalhando())
        return;
    QEventLoop espera;
    // Told once the work ended; its conclusion runs right after, before the loop returns.
    connect(trabalho_, &TrabalhoJanela::emCursoAlterado, &espera, [&espera](bool emCurso) {
        if (!emCurso)
            QTimer::singleShot(0, &espera, &QEventLoop::quit);
    });
    espera.exec();
}

void TFPrincipal::bloquearComandos(bool bloquear)
{
    QList<QAction *> acoes = TMSFNCToolBar1->actions() + BarraTemplates->actions();
    acoes << BotaoVisualizarTextoSaida;
    for (QAction *acao : acoes)
        acao->setEnabled(!bloquear);
    const QList<QWidget *> controles{PanelBotoesEntrada,
                                     PanelBotoesSaida,
                                     TMSFNCToolBarOpcoesSaida,
                                     ButtonInsertRow,
                                     ButtonDeleteRow,
                                     GridConfigDadosSaida,
                                     ComboBoxCodificacao,
                                     CheckBoxSemCabecalho,
                                     barraRegistrosXml_,
                                     barraRegistrosJson_};
    for (QWidget *controle : controles)
        if (controle)
            controle->setEnabled(!bloquear);
    // The memos still scroll and select; what they hold waits as the rest does.
    if (bloquear) {
        memosSomenteLeitura_ = {TMSFMXMemoTextoEntrada->isReadOnly(), TMSFMXMemoTextoSaida->isReadOnly()};
        TMSFMXMemoTextoEntrada->setReadOnly(true);
        TMSFMXMemoTextoSaida->setReadOnly(true);
    } else {
        TMSFMXMemoTextoEntrada->setReadOnly(memosSomenteLeitura_.first);
        TMSFMXMemoTextoSaida->setReadOnly(memosSomenteLeitura_.second);
    }
}

bool TFPrincipal::iniciarTrabalho(const QString &texto, TrabalhoJanela::Tarefa tarefa,
                                  std::function<void(const QString &falha)> aoFalhar,
                                  std::function<void()> aoCancelar)
{
    return trabalho_->iniciar(
        texto, std::move(tarefa),
        [aoFalhar = std::move(aoFalhar)](std::exception_ptr falha) {
            if (aoFalhar)
                aoFalhar(TextoDaFalha(falha));
        },
        std::move(aoCancelar));
}

void TFPrincipal::closeEvent(QCloseEvent *evento)
{
    // Nothing half-done is kept: the work stops at its next step, and its files with it.
    trabalho_->encerrar();
    QMainWindow::closeEvent(evento);
}
