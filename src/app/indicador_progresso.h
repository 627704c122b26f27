#pragma once
// Shows long work: after about half a second, a busy cursor and a progress bar in the
// status bar; the window keeps repainting (user input waits until the work ends).
// A cancellable indicator also shows "Cancelar" beside the bar: that button or Escape
// makes the next call throw OperacaoCancelada, which the command catches to leave the
// data and the window as they were.

#include <QElapsedTimer>
#include <QPointer>
#include <stop_token>

class QProgressBar;
class QPushButton;
class QStatusBar;
class FiltroCancelamento;

// Thrown out of the work's progress calls when the user cancelled it. Not a
// std::exception, so no handler of failures reports it as one.
struct OperacaoCancelada {};

class IndicadorProgresso {
public:
    explicit IndicadorProgresso(QStatusBar *barra, QString texto, bool cancelavel = false);
    ~IndicadorProgresso();
    IndicadorProgresso(const IndicadorProgresso &) = delete;
    IndicadorProgresso &operator=(const IndicadorProgresso &) = delete;

    // May throw OperacaoCancelada (only a cancellable indicator, or one inside it).
    void operator()(int porMil);
    // A transfer's progress: the bar tells the bytes moved of the whole (total < 1:
    // not known yet). For work that waits in an event loop of its own, which keeps the
    // window painted: this call processes no events.
    void bytes(qint64 feitos, qint64 total);
    // The bar and "Cancelar" at once, for work whose wait lets input through (a transfer):
    // from here on only "Cancelar" and Escape reach the window.
    void mostrarAgora();
    // Asked to stop when the user cancels: for work that polls instead of calling this
    // indicator (a transfer).
    std::stop_token parada() const { return parada_.get_token(); }
    bool cancelado() const { return cancelado_; }
    // What the bar says from now on, before its percentage ("Salvando planilha 3 de 16").
    void definirTexto(const QString &texto);
    // From here on the work can no longer be undone (it is changing the window): the
    // button goes away and cancelling no longer stops it.
    void encerrarCancelamento();
    // The same for the outermost indicator at work, if any.
    static void encerrarCancelamentoEmCurso();
    // How long work runs before the indicator shows (tests make it show at once).
    static inline int atrasoMs = 500;

private:
    void mostrar();
    void ajustarTexto();
    void bombearEventos();

    QPointer<QStatusBar> barra_;
    QString texto_;
    QProgressBar *progresso_ = nullptr;
    QPushButton *cancelar_ = nullptr;
    FiltroCancelamento *filtro_ = nullptr;
    QElapsedTimer relogio_;
    bool cursorTrocado_ = false;
    bool cancelavel_;
    bool cancelado_ = false;
    std::stop_source parada_;
    IndicadorProgresso *externo_; // the indicator this one works inside, if any
};
