#pragma once
// The data service: the template table read whole and changed by batches of inserts and
// updates, in JSON over HTTP. Every answer is {"sucesso": true, ...} or
// {"sucesso": false, "erro": "<texto em português>"}; docs/protocolo.md has the details.

#include "servidor/armazem_contas.h"
#include "servidor/armazem_templates.h"

#include <QByteArray>

struct RespostaDados {
    int status = 200;
    QByteArray corpo; // JSON, UTF-8
};

class ServicoDados {
public:
    explicit ServicoDados(ArmazemTemplates &templates) : armazem_(templates) {}

    // usuario: who asks (every active account reads all templates; only a template's
    // owner changes or deletes it).
    RespostaDados consulta(const QByteArray &pedido, const Usuario &usuario);
    RespostaDados aplicar(const QByteArray &pedido, const Usuario &usuario);

    static RespostaDados erro(int status, const QString &texto);

private:
    ArmazemTemplates &armazem_;
};
