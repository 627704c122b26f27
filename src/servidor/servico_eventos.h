#pragma once
// The event service: a file sent for a stored template is kept, processed by that
// template with the engine, and its result kept as the sender's current "retorno.csv";
// each user's stored files are listed and fetched back by name. JSON over HTTP, as docs/protocolo.md says;
// a sent file may come as the raw body and a fetched one go back as raw bytes. Bodies and
// answers are read and written a part at a time, in both forms, so that no file is ever
// held whole in memory.

#include "servidor/armazem_arquivos.h"
#include "servidor/armazem_contas.h"
#include "servidor/armazem_templates.h"
#include "servidor/servico_dados.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTemporaryFile>
#include <memory>

// One request as it arrived. Parameters come from the query string and, when the body is
// JSON, from that object too (names in any case).
struct PedidoEvento {
    QString arquivoCorpo;                    // the whole body as the HTTP layer stored it; empty when there is none
    bool corpoBinario = false;               // the body is the sent file itself (application/octet-stream)
    QList<QPair<QString, QString>> consulta; // the query string's parameters (already percent-decoded)
    bool respostaBinaria = false;            // Accept: application/octet-stream
    Usuario usuario;                         // who asks: files are each user's own
    QString origem;                          // client address, for the log
};

struct RespostaEvento {
    RespostaDados dados; // the JSON answer, unless arquivo is set
    std::shared_ptr<QTemporaryFile>
        arquivo; // a body to stream from disk (a stored file, or a JSON answer written to disk)
    QByteArray tipoArquivo = "application/octet-stream"; // its Content-Type
};

class ServicoEventos {
public:
    ServicoEventos(ArmazemTemplates &templates, ArmazemArquivos &arquivos, qint64 limiteUpload)
        : templates_(templates), armazem_(arquivos), limiteUpload_(limiteUpload)
    {
    }

    // evento: the name in the request's path, any case.
    RespostaEvento atender(const QString &evento, const PedidoEvento &pedido);

    static QString nomeRetorno() { return QStringLiteral("retorno.csv"); }

private:
    RespostaEvento enviar(const PedidoEvento &pedido);
    RespostaEvento baixar(const PedidoEvento &pedido);
    RespostaEvento listar(const Usuario &usuario);

    ArmazemTemplates &templates_;
    ArmazemArquivos &armazem_;
    qint64 limiteUpload_;
};
