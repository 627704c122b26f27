#pragma once
// The window's long work (a load, a run, a save, a transfer) on a thread of its own, one
// piece at a time. The work reads what the window holds but changes none of it: it builds
// its results aside and hands back what puts them in the window, which runs on the
// window's thread once the work ended. Meanwhile the status bar shows a bar and
// "Cancelar" (Escape does the same): both ask the work to stop, and a work that stops
// hands back nothing, so the window stays as it was.

#include "processamento/controle_execucao.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>

class QProgressBar;
class QPushButton;
class QShortcut;
class QStatusBar;
class QThread;
class QTimer;
class QWidget;

// What the work sees of its progress, on the worker's thread.
class AndamentoTrabalho : public QObject {
    Q_OBJECT
public:
    // Progress in thousandths through controle.informar (or controle.progresso); a stop
    // asked of the work makes that call throw ExecucaoInterrompida.
    const ControleExecucao &controle() const { return controle_; }
    bool pedidaParada() const { return controle_.pedidaParada(); }
    // The part [de, ate] of the whole bar for a step that counts its own thousandths.
    std::function<void(int porMil)> faixa(int de, int ate) const;
    // What the bar says before its percentage from now on ("Salvando planilha 2 de 3").
    void definirTexto(const QString &texto);
    // A transfer's progress: the bytes moved of the whole (total < 1: not known).
    void bytes(qint64 feitos, qint64 total);
    // From here on the work has changed what stays (a file put in place): a stop asked
    // later no longer drops what it hands back.
    void semVolta() { semVolta_ = true; }
    bool passouSemVolta() const { return semVolta_; }

    // How often, at most, the bar is told (tests tell it every step).
    static inline int intervaloAvisosMs = 50;

signals:
    void porMilAlterado(int porMil);
    // The bar's whole format ("Salvando %p%", "Baixando 1,2 MB de 3 MB").
    void formatoAlterado(const QString &formato);

private:
    friend class TrabalhoJanela;
    AndamentoTrabalho(std::stop_token parada, QString texto);
    void informar(int porMil);
    void avisar(int porMil, const QString &formato);

    ControleExecucao controle_;
    std::atomic<bool> semVolta_ = false;
    QString texto_;
    QString formato_;
    QElapsedTimer ultimoAviso_;
};

class TrabalhoJanela : public QObject {
    Q_OBJECT
public:
    // What puts the work's results in the window, on its thread; empty: nothing to do.
    using Conclusao = std::function<void()>;
    using Tarefa = std::function<Conclusao(AndamentoTrabalho &andamento)>;
    // Told on the window's thread when the work (or its conclusion) failed.
    using AoFalhar = std::function<void(std::exception_ptr falha)>;

    TrabalhoJanela(QWidget *janela, QStatusBar *barra);
    ~TrabalhoJanela() override;

    // Starts tarefa on the worker, under a bar that says texto. Refused (false) while
    // another work runs. aoCancelar, if given, runs on the window's thread when the work
    // stopped as asked.
    bool iniciar(const QString &texto, Tarefa tarefa, AoFalhar aoFalhar, std::function<void()> aoCancelar = {});
    bool emCurso() const { return thread_ != nullptr; }
    // "Cancelar": the work stops at its next step.
    void cancelar();
    // For the window closing: asks the work to stop and waits for its thread; nothing of
    // it reaches the window.
    void encerrar();

    // How long work runs before the bar shows (tests make it show at once).
    static inline int atrasoMs = 500;

protected:
    // Escape that reaches the window (no widget in it took it) cancels too.
    bool eventFilter(QObject *objeto, QEvent *evento) override;

signals:
    // A work started (true) or ended (false): the window's controls that change data
    // follow it. Ended is told before the conclusion runs.
    void emCursoAlterado(bool emCurso);
    // A work is about to start: what it will tell of its progress (from its thread).
    void iniciado(AndamentoTrabalho *andamento);

private:
    void mostrarBarra();
    void removerBarra();
    void terminou();

    QPointer<QWidget> janela_;
    QPointer<QStatusBar> barra_;
    QThread *thread_ = nullptr;
    std::stop_source parada_;
    std::unique_ptr<AndamentoTrabalho> andamento_;
    QString texto_;
    QTimer *atraso_;
    QShortcut *escape_;
    QProgressBar *progresso_ = nullptr;
    QPushButton *botaoCancelar_ = nullptr;
    int porMil_ = 0;
    // Set by the worker, read once its thread ended.
    Conclusao conclusao_;
    std::exception_ptr falha_;
    bool interrompida_ = false;
    AoFalhar aoFalhar_;
    std::function<void()> aoCancelar_;
};
