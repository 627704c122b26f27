/*
 * Shows a progress bar in a status bar only after atrasoMs has passed since construction. The bar
 * is created on the first report after that delay, and each later report updates it. The
 * destructor removes and deletes it.
 */
#include "app/indicador_progresso.h"

#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>

IndicadorProgresso::IndicadorProgresso(QStatusBar *barra, QString texto) : barra_(barra), texto_(std::move(texto))
{
    relogio_.start();
}

IndicadorProgresso::~IndicadorProgresso()
{
    if (barra_ && progresso_) {
        barra_->removeWidget(progresso_);
        delete progresso_;
    }
}

void IndicadorProgresso::bytes(qint64 feitos, qint64 total)
{
    // Reports before the delay are dropped, and so is every report once the status bar is gone,
    // since the QPointer turns null when it is destroyed.
    if (relogio_.elapsed() < atrasoMs || !barra_)
        return;
    if (!progresso_) {
        progresso_ = new QProgressBar;
        // A range of 1000 gives tenths of a percent: 512 of 2048 bytes sets 250.
        progresso_->setRange(0, 1000);
        progresso_->setMinimumWidth(260);
        barra_->addPermanentWidget(progresso_);
    }
    const QLocale local;
    QString texto = texto_ + QLatin1Char(' ') + local.formattedDataSize(feitos);
    if (total > 0)
        texto += QStringLiteral(" de ") + local.formattedDataSize(total);
    // In a QProgressBar format, %p, %v and %m are placeholders; every % of the built text is
    // doubled before it becomes the format.
    progresso_->setFormat(texto.replace(QLatin1Char('%'), QStringLiteral("%%")));
    // An unknown total (0 or less) keeps the bar at 0, and the min caps a count beyond the total
    // at 1000. Example: 3 of 4 bytes gives 750.
    progresso_->setValue(total > 0 ? int(std::min<qint64>(1000, feitos * 1000 / total)) : 0);
}
