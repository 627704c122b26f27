#pragma once
// A stored template named by the user: by its ID, else by its exact name, else by its
// name in any letter case when only one template has it.

#include "templates/template_vo.h"

#include <QList>
#include <QString>

struct TemplateEscolhido {
    const TTemplateVO *modelo = nullptr; // into the list searched; null when refused
    QString recusa;                      // why none was chosen: none found, or several (their IDs)
};

// idOuNome is an ID only when it is a whole decimal number ("1.5" and " 2" are names).
TemplateEscolhido EscolherTemplate(const QList<TTemplateVO> &lista, const QString &idOuNome);
