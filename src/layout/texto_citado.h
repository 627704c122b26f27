#pragma once
// Quoted text in the pictures of date and number masks: from the character after the
// opening quote up to the same quote, or to the end when it is never closed.

#include <QStringView>

// i is just past the opening quote at picture[i - 1]; it ends past the closing one.
inline QStringView TextoCitado(QStringView picture, qsizetype &i)
{
    const QChar aspa = picture[i - 1];
    qsizetype fim = picture.indexOf(aspa, i);
    if (fim < 0)
        fim = picture.size();
    const QStringView texto = picture.sliced(i, fim - i);
    i = qMin(fim + 1, picture.size());
    return texto;
}
