#include "indicador_progresso.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>

namespace {
// The outermost indicator at work; one started inside it (a reload inside a run) keeps
// the window painted under the outer bar instead of waiting half a second of its own.
IndicadorProgresso *externo = nullptr;
} // namespace

IndicadorProgresso::IndicadorProgresso(QStatusBar *barra, QString texto)
    : barra_(barra), texto_(std::move(texto)), externo_(externo)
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
    if (barra_ && progresso_) {
        barra_->removeWidget(progresso_);
        delete progresso_;
    }
}

void IndicadorProgresso::operator()(int porMil)
{
    if (externo_) {
        if (externo_->relogio_.elapsed() >= 500)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    if (relogio_.elapsed() < 500)
        return;
    if (!cursorTrocado_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        cursorTrocado_ = true;
    }
    if (barra_ && !progresso_) {
        progresso_ = new QProgressBar;
        progresso_->setRange(0, 1000);
        progresso_->setFormat(texto_ + QStringLiteral(" %p%"));
        progresso_->setMaximumWidth(260);
        // "Carregando 100%" on one line, whatever the style's margins.
        progresso_->setMinimumWidth(progresso_->fontMetrics().horizontalAdvance(texto_ + QStringLiteral(" 100%")) + 40);
        progresso_->setMaximumWidth(std::max(260, progresso_->minimumWidth()));
        barra_->addPermanentWidget(progresso_);
    }
    if (progresso_)
        progresso_->setValue(porMil);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
