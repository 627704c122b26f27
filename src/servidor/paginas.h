#pragma once
// The small HTML pages that answer a click on an activation link.

#include "servidor/armazem.h"

#include <QByteArray>

struct Pagina {
    int status;
    QByteArray html;
};

Pagina PaginaAtivacao(ResultadoAtivacao resultado);
Pagina PaginaSimples(int status, const QString &titulo, const QString &texto);
