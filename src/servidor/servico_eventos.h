#pragma once
// The event service: a file sent for a stored template is kept, processed by that
// template with the engine, and its result kept as the sender's current "retorno.csv";
// each user's stored files are listed and fetched back by name. JSON over HTTP, as docs/protocolo.md says;
// a sent file may come as the raw body and a fetched one go back as raw bytes, so that
// neither is ever held whole in memory.

#include "servidor/armazem.h"
#include "servidor/servico_dados.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTemporaryFile>
#include <memory>

// One request as it arrived. Parameters come from the query string and, when the body is
// JSON, from that object too (names in any case).
struct PedidoEvento {
    QByteArray json;                         // the JSON body; empty when there is none
    QList<QPair<QString, QString>> consulta; // the query string's parameters
    QString arquivoEnviado;                  // a file holding a raw body: the sent file (FileSend)
    bool respostaBinaria = false;            // DownloadFile answers the bytes as they are
    Usuario usuario;                         // who asks: files are each user's own
};

struct RespostaEvento {
    RespostaDados dados;                     // the JSON answer, unless arquivo is set
    std::shared_ptr<QTemporaryFile> arquivo; // a fetched file's bytes, to send as they are
};

class ServicoEventos {
public:
    ServicoEventos(Armazem &armazem, qint64 limiteUpload) : armazem_(armazem), limiteUpload_(limiteUpload) {}

    // evento: the name in the request's path, any case.
    RespostaEvento atender(const QString &evento, const PedidoEvento &pedido);

    static QString nomeRetorno() { return QStringLiteral("retorno.csv"); }

private:
    RespostaEvento enviar(const PedidoEvento &pedido);
    RespostaEvento baixar(const PedidoEvento &pedido);
    RespostaEvento listar(const Usuario &usuario);

    Armazem &armazem_;
    qint64 limiteUpload_;
};
