#include "indicador_progresso.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>

IndicadorProgresso::IndicadorProgresso(QStatusBar *barra, QString texto) : barra_(barra), texto_(std::move(texto))
{
    relogio_.start();
}

IndicadorProgresso::~IndicadorProgresso()
{
    if (cursorTrocado_)
        QApplication::restoreOverrideCursor();
    if (barra_ && progresso_) {
        barra_->removeWidget(progresso_);
        delete progresso_;
    }
}

void IndicadorProgresso::operator()(int porMil)
{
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
        barra_->addPermanentWidget(progresso_);
    }
    if (progresso_)
        progresso_->setValue(porMil);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
