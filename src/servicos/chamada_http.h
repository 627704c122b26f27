#pragma once
// One blocking HTTP request with a time-out. It waits in a local event loop that leaves
// user input queued, so windows keep repainting but take no clicks or keys meanwhile.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QUrl>
#include <functional>
#include <stop_token>

struct PedidoHttp {
    QUrl url;
    QByteArray corpo; // POSTed when metodoPost, else a GET
    bool metodoPost = false;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    int tempoLimiteMs = 30000;
    qint64 limiteResposta = 4 * 1024 * 1024;
    QString descricao; // what the address is, for the error texts ("serviço de usuários")
    // Large transfers: fonte, when set, is POSTed instead of corpo, read as it goes (open,
    // of known size); destino, when set, takes a 200 answer's body as it arrives, with no
    // limit (other answers still go to corpo); progresso is told the bytes of fonte sent
    // or of destino received (total -1 when unknown).
    QIODevice *fonte = nullptr;
    QIODevice *destino = nullptr;
    std::function<void(qint64 feitos, qint64 total)> progresso;
    // A stop asked for ends the request at once (RespostaHttp::cancelada). While one can be
    // asked, the wait lets user input through: the caller keeps it from all but its
    // "Cancelar".
    std::stop_token parar;
};

struct RespostaHttp {
    int status = 0; // HTTP status; 0 when no answer came
    QByteArray corpo;
    QList<QPair<QByteArray, QByteArray>> cabecalhos; // of the answer
    QByteArray cabecalho(const QByteArray &nome) const; // the first of that name (any case)
    QString falha; // empty when an HTTP answer arrived (of any status)
    bool cancelada = false; // the stop asked for ended it (falha says so too)
};

// Needs a QCoreApplication. The falha texts are Portuguese and name the address. An
// https:// address is always verified: against the system's certificates and those of
// the PEM file named by PLANDORA_CA.
RespostaHttp ExecutarPedidoHttp(const PedidoHttp &pedido);
