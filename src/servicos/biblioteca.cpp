/*
 * Two helpers with no shared state: a digest of text squeezed to one byte per UTF-16 unit, and a
 * check of an e-mail's shape after trimming its ends.
 */
#include "servicos/biblioteca.h"

#include <QCryptographicHash>

QString GerarMD5(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto)
        bytes.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool ValidarEmail(const QString &texto)
{
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 32)
        --fim;
    const QStringView limpo = QStringView(texto).sliced(inicio, fim - inicio);
    const qsizetype arroba = limpo.indexOf(u'@');
    // indexOf gives -1 when there is no "@" and 0 when it comes first; both fail here.
    if (arroba <= 0)
        return false;
    const QStringView resto = limpo.sliced(arroba + 1);
    if (resto.isEmpty())
        return false;
    // At least two characters between the "@" and the first "." after it.
    return resto.indexOf(u'.') >= 2;
}
