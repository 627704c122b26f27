/*
 * Runs one window task at a time on a QThread and shows its progress in the status bar. iniciar
 * makes a fresh stop source and AndamentoTrabalho, whose signals are queued back to this object.
 * The worker stores the task's Conclusao, an exception or an interruption flag. terminou,
 * connected to the thread's finished signal, joins the thread and then takes one path: aoCancelar,
 * aoFalhar or the conclusion. The bar and the Cancelar button appear only after atrasoMs, through
 * a single-shot timer, and encerrar, used when the window closes, waits for the thread and drops
 * every outcome.
 */
#include "app/trabalho_janela.h"

#include <QKeyEvent>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {
// QProgressBar replaces %p in its format with the percentage.
QString formatoDoTexto(const QString &texto) { return texto + QStringLiteral(" %p%"); }
} // namespace

AndamentoTrabalho::AndamentoTrabalho(std::stop_token parada, QString texto)
    : texto_(std::move(texto)), formato_(formatoDoTexto(texto_))
{
    controle_.parada = std::move(parada);
    // Work that reports through controle_.progresso gets the same stop checks as informar.
    controle_.progresso = [this](int porMil) { informar(porMil); };
}

void AndamentoTrabalho::avisar(int porMil, const QString &formato)
{
    // The first notice, before the timer has started, always goes out and emits the format.
    const bool mudouFormato = formato != formato_ || !ultimoAviso_.isValid();
    // Notices are throttled to one per intervaloAvisosMs, unless the format changed or the value
    // reached 1000, so the final 100% always gets through.
    if (!mudouFormato && ultimoAviso_.isValid() && ultimoAviso_.elapsed() < intervaloAvisosMs && porMil < 1000)
        return;
    ultimoAviso_.start();
    if (mudouFormato) {
        formato_ = formato;
        emit formatoAlterado(formato);
    }
    emit porMilAlterado(porMil);
}

void AndamentoTrabalho::informar(int porMil)
{
    // Readers that cannot simply return stop here, at their next step.
    if (controle_.pedidaParada())
        throw ExecucaoInterrompida{};
    avisar(std::clamp(porMil, 0, 1000), formatoDoTexto(texto_));
    // Checking again after telling the bar makes a stop asked meanwhile take effect at this call
    // instead of the next one.
    if (controle_.pedidaParada())
        throw ExecucaoInterrompida{};
}

std::function<void(int)> AndamentoTrabalho::faixa(int de, int ate) const
{
    // Example: faixa(200, 600) given 500 reports 200 + 400·500/1000 = 400 of the whole bar.
    // Out-of-range input is clamped to 0..1000 first.
    return [this, de, ate](int porMil) { controle_.informar(de + (ate - de) * std::clamp(porMil, 0, 1000) / 1000); };
}

// The new text reaches the bar only with the next informar, which builds the format from it.
void AndamentoTrabalho::definirTexto(const QString &texto) { texto_ = texto; }

void AndamentoTrabalho::bytes(qint64 feitos, qint64 total)
{
    if (controle_.pedidaParada())
        return; // the transfer polls the stop itself
    const QLocale local;
    QString formato = texto_ + QLatin1Char(' ') + local.formattedDataSize(feitos);
    if (total > 0)
        formato += QStringLiteral(" de ") + local.formattedDataSize(total);
    // A % in the text is doubled so QProgressBar shows it as a literal percent sign instead of
    // reading it as a placeholder.
    formato.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Example: 1,5 MB of 3 MB gives 500. With an unknown total the bar stays at 0 while the text
    // still shows the bytes moved.
    avisar(total > 0 ? int(std::min<qint64>(1000, feitos * 1000 / total)) : 0, formato);
}

TrabalhoJanela::TrabalhoJanela(QWidget *janela, QStatusBar *barra)
    : QObject(janela), janela_(janela), barra_(barra), atraso_(new QTimer(this)), escape_(new QShortcut(janela))
{
    atraso_->setSingleShot(true);
    connect(atraso_, &QTimer::timeout, this, &TrabalhoJanela::mostrarBarra);
    escape_->setKey(Qt::Key_Escape);
    escape_->setContext(Qt::WindowShortcut);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, &TrabalhoJanela::cancelar);
    // The filter catches an Escape that reaches the window itself while a work runs.
    janela->installEventFilter(this);
}

bool TrabalhoJanela::eventFilter(QObject *objeto, QEvent *evento)
{
    if (thread_ && objeto == janela_ && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape) {
        cancelar();
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

TrabalhoJanela::~TrabalhoJanela() { encerrar(); }

bool TrabalhoJanela::iniciar(const QString &texto, Tarefa tarefa, AoFalhar aoFalhar, std::function<void()> aoCancelar)
{
    if (thread_)
        return false;
    // A new stop source for each work keeps a stop asked of an earlier work from carrying over.
    parada_ = std::stop_source();
    andamento_.reset(new AndamentoTrabalho(parada_.get_token(), texto));
    texto_ = texto;
    porMil_ = 0;
    conclusao_ = {};
    falha_ = nullptr;
    interrompida_ = false;
    aoFalhar_ = std::move(aoFalhar);
    aoCancelar_ = std::move(aoCancelar);
    // The worker's signals reach the bar on the window's thread, queued.
    connect(andamento_.get(), &AndamentoTrabalho::porMilAlterado, this, [this](int porMil) {
        porMil_ = porMil;
        if (progresso_)
            progresso_->setValue(porMil);
    });
    connect(andamento_.get(), &AndamentoTrabalho::formatoAlterado, this, [this](const QString &formato) {
        texto_ = formato;
        if (progresso_)
            progresso_->setFormat(formato);
    });
    // The bar starts from the texto plus %p format, in case it shows before any notice arrives.
    texto_ = andamento_->formato_;
    AndamentoTrabalho *andamento = andamento_.get();
    // andamento_ is reset only after the thread has been waited for, in terminou or encerrar, so
    // the raw pointer outlives the task.
    thread_ = QThread::create([this, andamento, tarefa = std::move(tarefa)] {
        try {
            // A stop asked after the last step is too late: the work is done and kept.
            conclusao_ = tarefa(*andamento);
        } catch (const ExecucaoInterrompida &) {
            interrompida_ = true;
        } catch (...) {
            falha_ = std::current_exception();
        }
    });
    connect(thread_, &QThread::finished, this, &TrabalhoJanela::terminou);
    escape_->setEnabled(true);
    emit emCursoAlterado(true);
    // Emitted before start, so listeners can connect to andamento before it sends any signal.
    emit iniciado(andamento);
    thread_->start();
    if (atrasoMs <= 0)
        mostrarBarra();
    else
        atraso_->start(atrasoMs);
    return true;
}

void TrabalhoJanela::cancelar()
{
    if (thread_)
        parada_.request_stop();
}

void TrabalhoJanela::mostrarBarra()
{
    // Nothing happens if the work already ended, there is no status bar, or the bar already shows.
    if (!thread_ || !barra_ || progresso_)
        return;
    progresso_ = new QProgressBar;
    progresso_->setRange(0, 1000);
    progresso_->setValue(porMil_);
    progresso_->setFormat(texto_);
    // "Carregando 100%" on one line, whatever the style's margins.
    QString medida = texto_;
    medida.replace(QStringLiteral("%p"), QStringLiteral("100"));
    // The width is measured with %p replaced by 100, so the widest percentage fits, plus 40 pixels
    // for the style. The maximum is at least 260.
    progresso_->setMinimumWidth(progresso_->fontMetrics().horizontalAdvance(medida) + 40);
    progresso_->setMaximumWidth(std::max(260, progresso_->minimumWidth()));
    barra_->addPermanentWidget(progresso_);
    // The window stays usable: a busy arrow over it, a plain one over "Cancelar".
    if (janela_)
        janela_->setCursor(Qt::BusyCursor);
    botaoCancelar_ = new QPushButton(QStringLiteral("Cancelar"));
    botaoCancelar_->setCursor(Qt::ArrowCursor);
    botaoCancelar_->setObjectName(QStringLiteral("BotaoCancelarProgresso"));
    connect(botaoCancelar_, &QPushButton::clicked, this, &TrabalhoJanela::cancelar);
    barra_->addPermanentWidget(botaoCancelar_);
}

void TrabalhoJanela::removerBarra()
{
    atraso_->stop();
    // The cursor was changed only when the bar showed, so it is restored only then.
    if (janela_ && progresso_)
        janela_->unsetCursor();
    for (QWidget *w : {static_cast<QWidget *>(progresso_), static_cast<QWidget *>(botaoCancelar_)}) {
        if (!w)
            continue;
        if (barra_)
            barra_->removeWidget(w);
        delete w;
    }
    progresso_ = nullptr;
    botaoCancelar_ = nullptr;
}

void TrabalhoJanela::terminou()
{
    // A finished signal that arrives after the thread was already taken down is ignored.
    if (!thread_)
        return;
    // Waiting ensures the worker has finished writing conclusao_, falha_ and interrompida_ before
    // they are read.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    // "Cancelar" clicked while the bar still showed is honoured even when the work got
    // to its end meanwhile, unless it already changed what stays.
    const bool interrompida = interrompida_ || (parada_.stop_requested() && !andamento_->passouSemVolta());
    andamento_.reset();
    escape_->setEnabled(false);
    removerBarra();
    // Everything is moved out and cleared before any callback runs, so a callback may start a new
    // work through iniciar without losing these values.
    const Conclusao conclusao = std::exchange(conclusao_, {});
    const std::exception_ptr falha = std::exchange(falha_, nullptr);
    const AoFalhar aoFalhar = std::exchange(aoFalhar_, {});
    const std::function<void()> aoCancelar = std::exchange(aoCancelar_, {});
    emit emCursoAlterado(false);
    if (interrompida) {
        if (aoCancelar)
            aoCancelar();
        return;
    }
    if (falha) {
        if (aoFalhar)
            aoFalhar(falha);
        return;
    }
    if (!conclusao)
        return;
    try {
        conclusao();
    } catch (...) {
        if (aoFalhar)
            aoFalhar(std::current_exception());
    }
}

void TrabalhoJanela::encerrar()
{
    if (!thread_)
        return;
    parada_.request_stop();
    thread_->wait();
    // Disconnecting keeps a finished signal still queued from calling terminou for a thread that
    // is already deleted.
    disconnect(thread_, nullptr, this, nullptr);
    delete thread_;
    thread_ = nullptr;
    andamento_.reset();
    conclusao_ = {};
    falha_ = nullptr;
    aoFalhar_ = {};
    // No callback runs here: a work ended by encerrar reports neither a cancel, a failure nor a
    // conclusion.
    aoCancelar_ = {};
    removerBarra();
    escape_->setEnabled(false);
    emit emCursoAlterado(false);
}
