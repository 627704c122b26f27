#pragma once
// A file processed by a stored template, without a window: read as the template's input
// format, reshaped by its mapping table and written as its output lines.

#include "templates/template_vo.h"

#include <QByteArray>
#include <QString>

struct ResultadoTemplate {
    QString erro;     // non-empty: nothing was made, and this says why
    QByteArray saida; // the output lines
    qsizetype registros = 0;
};

ResultadoTemplate ProcessarComTemplate(const TTemplateVO &modelo, const QByteArray &arquivo);
