#pragma once
// The event service: a file sent for a stored template is kept, processed by that
// template with the engine, and its result kept as the current "retorno.csv"; stored
// files are listed and fetched back by name. JSON over HTTP, as docs/protocolo.md says.

#include "servidor/armazem.h"
#include "servidor/servico_dados.h"

#include <QByteArray>

class ServicoEventos {
public:
    ServicoEventos(Armazem &armazem, qint64 limiteUpload) : armazem_(armazem), limiteUpload_(limiteUpload) {}

    // evento: the name in the request's path, any case.
    RespostaDados atender(const QString &evento, const QByteArray &pedido);

    static QString nomeRetorno() { return QStringLiteral("retorno.csv"); }

private:
    RespostaDados enviar(const QByteArray &pedido);
    RespostaDados baixar(const QByteArray &pedido);
    RespostaDados listar();

    Armazem &armazem_;
    qint64 limiteUpload_;
};
