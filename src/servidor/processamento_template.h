#pragma once
// A file processed by a stored template, without a window: read as the template's input
// format, reshaped by its mapping table and written as its output lines.

#include "templates/template_vo.h"

#include <QFileDevice>
#include <QString>

struct ResultadoTemplate {
    QString erro; // non-empty: nothing usable was made, and this says why
    qsizetype registros = 0;
};

// arquivo: the file to read; the output lines are written to saida from its start.
ResultadoTemplate ProcessarComTemplate(const TTemplateVO &modelo, const QString &arquivo, QFileDevice &saida);
