#pragma once
// One blocking HTTP request with a time-out. It waits in a local event loop that leaves
// user input queued, so windows keep repainting but take no clicks or keys meanwhile.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

struct PedidoHttp {
    QUrl url;
    QByteArray corpo; // POSTed when metodoPost, else a GET
    bool metodoPost = false;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    int tempoLimiteMs = 30000;
    qint64 limiteResposta = 4 * 1024 * 1024;
    QString descricao; // what the address is, for the error texts ("serviço de usuários")
};

struct RespostaHttp {
    int status = 0; // HTTP status; 0 when no answer came
    QByteArray corpo;
    QString falha; // empty when an HTTP answer arrived (of any status)
};

// Needs a QCoreApplication. The falha texts are Portuguese and name the address.
RespostaHttp ExecutarPedidoHttp(const PedidoHttp &pedido);
