/*
 * Writes one line per call to stderr with a UTC ISO timestamp in front. The static mutex keeps
 * lines from concurrent threads whole, and each is flushed at once.
 */
#include "servidor/registro.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

void Registrar(const QString &linha)
{
    static std::mutex trava;
    const QByteArray texto = (QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + ' ' + linha + '\n').toUtf8();
    std::lock_guard<std::mutex> guarda(trava);
    std::fwrite(texto.constData(), 1, size_t(texto.size()), stderr);
    std::fflush(stderr);
}
