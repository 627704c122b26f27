#include "app/indicador_progresso.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <functional>

namespace {
// The outermost indicator at work; one started inside it (a reload inside a run) keeps
// the window painted under the outer bar instead of waiting half a second of its own.
IndicadorProgresso *externo = nullptr;
} // namespace

// While cancellable work runs, user input reaches only the "Cancelar" button; Escape
// anywhere cancels too. Everything else the user does waits, as without the button.
class FiltroCancelamento : public QObject {
public:
    FiltroCancelamento(QPushButton *botao, std::function<void()> cancelar)
        : botao_(botao), cancelar_(std::move(cancelar))
    {
    }
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // A question or a message shown meanwhile takes the input as usual.
        if (QApplication::activeModalWidget())
            return false;
        switch (evento->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape)
                cancelar_();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return !paraOBotao(objeto, evento);
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    // A mouse event reaches the window first, which passes it on to the widget under the
    // mouse: the window lets through only what is over the button.
    bool paraOBotao(QObject *objeto, QEvent *evento) const
    {
        if (objeto == botao_)
            return true;
        if (objeto != botao_->window()->windowHandle())
            return false;
        const QPointF global = static_cast<QMouseEvent *>(evento)->globalPosition();
        return botao_->rect().contains(botao_->mapFromGlobal(global.toPoint()));
    }

    QPushButton *botao_;
    std::function<void()> cancelar_;
};

IndicadorProgresso::IndicadorProgresso(QStatusBar *barra, QString texto, bool cancelavel)
    : barra_(barra), texto_(std::move(texto)), cancelavel_(cancelavel), externo_(externo)
{
    relogio_.start();
    if (!externo)
        externo = this;
}

IndicadorProgresso::~IndicadorProgresso()
{
    if (externo == this)
        externo = nullptr;
    if (cursorTrocado_)
        QApplication::restoreOverrideCursor();
    encerrarCancelamento();
    if (barra_ && progresso_) {
        barra_->removeWidget(progresso_);
        delete progresso_;
    }
}

void IndicadorProgresso::encerrarCancelamento()
{
    cancelavel_ = false;
    if (filtro_) {
        qApp->removeEventFilter(filtro_);
        delete filtro_;
        filtro_ = nullptr;
    }
    if (cancelar_) {
        if (barra_)
            barra_->removeWidget(cancelar_);
        delete cancelar_;
        cancelar_ = nullptr;
    }
}

void IndicadorProgresso::encerrarCancelamentoEmCurso()
{
    if (externo)
        externo->encerrarCancelamento();
}

void IndicadorProgresso::mostrar()
{
    if (!cursorTrocado_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        cursorTrocado_ = true;
    }
    if (barra_ && !progresso_) {
        progresso_ = new QProgressBar;
        progresso_->setRange(0, 1000);
        ajustarTexto();
        barra_->addPermanentWidget(progresso_);
        if (cancelavel_) {
            cancelar_ = new QPushButton(QStringLiteral("Cancelar"));
            cancelar_->setObjectName(QStringLiteral("BotaoCancelarProgresso"));
            cancelar_->setCursor(Qt::ArrowCursor);
            const auto cancelar = [this] {
                cancelado_ = true;
                parada_.request_stop();
            };
            QObject::connect(cancelar_, &QPushButton::clicked, cancelar);
            barra_->addPermanentWidget(cancelar_);
            filtro_ = new FiltroCancelamento(cancelar_, cancelar);
            qApp->installEventFilter(filtro_);
        }
    }
}

void IndicadorProgresso::mostrarAgora() { mostrar(); }

void IndicadorProgresso::ajustarTexto()
{
    progresso_->setFormat(texto_ + QStringLiteral(" %p%"));
    // "Carregando 100%" on one line, whatever the style's margins.
    progresso_->setMinimumWidth(progresso_->fontMetrics().horizontalAdvance(texto_ + QStringLiteral(" 100%")) + 40);
    progresso_->setMaximumWidth(std::max(260, progresso_->minimumWidth()));
}

void IndicadorProgresso::definirTexto(const QString &texto)
{
    if (texto == texto_)
        return;
    texto_ = texto;
    if (progresso_)
        ajustarTexto();
}

void IndicadorProgresso::bombearEventos()
{
    // Input is let through only to the filter, which keeps it from everything but
    // "Cancelar".
    QCoreApplication::processEvents(filtro_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (cancelado_ && cancelavel_)
        throw OperacaoCancelada{};
}

void IndicadorProgresso::operator()(int porMil)
{
    if (externo_) {
        if (externo_->relogio_.elapsed() >= atrasoMs)
            externo_->bombearEventos();
        return;
    }
    if (relogio_.elapsed() < atrasoMs)
        return;
    mostrar();
    if (progresso_)
        progresso_->setValue(porMil);
    bombearEventos();
}

void IndicadorProgresso::bytes(qint64 feitos, qint64 total)
{
    if (externo_ || relogio_.elapsed() < atrasoMs)
        return;
    mostrar();
    if (progresso_) {
        const QLocale local;
        QString texto = texto_ + QLatin1Char(' ') + local.formattedDataSize(feitos);
        if (total > 0)
            texto += QStringLiteral(" de ") + local.formattedDataSize(total);
        progresso_->setFormat(texto);
        progresso_->setValue(total > 0 ? int(std::min<qint64>(1000, feitos * 1000 / total)) : 0);
    }
}
