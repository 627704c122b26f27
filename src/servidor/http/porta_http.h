#pragma once
// One listening port: libmicrohttpd parses the requests on a few event threads, which
// also keep every connection to its deadlines; whatever blocks (checking an account,
// the database, processing a file) runs on the port's own worker threads while its
// connection waits suspended, so slow or idle clients cost no thread and a long upload
// does not hold up the other requests. Who asks is checked before any body byte is read;
// bodies past the limit, unknown paths and failed handlers are answered here, once for
// every port, in the port's own form (a SOAP fault, a page, a JSON object).

#include "servidor/http/fila_trabalho.h"
#include "servidor/http/mensagem_http.h"
#include "servidor/http/origem_cliente.h"

#include <QHostAddress>
#include <functional>
#include <memory>
#include <optional>

enum class CorpoRota {
    Memoria, // small bodies, kept in PedidoHttp::corpo
    Arquivo  // streamed to a temporary file, PedidoHttp::arquivoCorpo
};

struct Rota {
    QByteArray metodo;
    QByteArray caminho; // the exact path; with prefixo, every path below it
    bool prefixo = false;
    bool publica = false; // answered without an account on a port that requires one
    CorpoRota corpo = CorpoRota::Memoria;
    // The body's limit for this request, when it differs from the port's.
    std::function<qint64(const PedidoHttp &)> limiteCorpo;
    std::function<RespostaHttp(PedidoHttp &)> atender;
};

// The outcome of checking who asks: the account, or the answer that refuses the request.
struct Autenticacao {
    std::optional<RespostaHttp> recusa;
    Usuario usuario;
    QList<QPair<QByteArray, QByteArray>> cabecalhos; // added to the request's answer
};

struct DescricaoPorta {
    QString nome; // for the log
    int numero = 0;
    qint64 limiteCorpo = 64 * 1024;
    int trabalhadores = 4;
    // How this port tells a refusal.
    std::function<RespostaHttp(int status, const QString &texto)> recusa;
    QString textoNaoExiste, textoGrandeDemais, textoFalhaInterna;
    // Empty: the port needs no account.
    std::function<Autenticacao(const PedidoHttp &)> autenticar;
    // A check that hashes a password (slow, and large in memory) runs on this queue, shared
    // by the ports and as wide as the processor, so that it never holds up the requests
    // that carry a session.
    std::function<bool(const PedidoHttp &)> autenticacaoCara;
    std::shared_ptr<FilaTrabalho> filaAutenticacaoCara;
    QList<Rota> rotas;
};

// Deadlines and caps for every connection.
struct PoliticaConexoes {
    int ociosaSegundos = 5;        // a connection with no request under way and nothing arriving
    int cabecalhoSegundos = 10;    // a request's head, from the connection's start or the last answer
    int pedidoSegundos = 30;       // nothing moving either way while a request is under way
    qint64 taxaMinimaCorpo = 1024; // bytes per second over the whole body...
    int carenciaCorpoSegundos = 10; // ...checked once the body has had this long
    int porEndereco = 64;          // open connections of one client address; 0: no cap
    // Proxies whose X-Forwarded-For names the client that the limits on guessing and
    // sign-ups count; the cap above always counts the connection's own peer.
    ProxiesConfiaveis proxiesConfiaveis;
    int total = 4096;              // open connections of the port
    int backlog = 1024;
    int threadsEventos = 2;
    int limiteFila = 512; // requests waiting for a worker before the port answers 503
};

class PortaHttp {
public:
    PortaHttp(DescricaoPorta descricao, const PoliticaConexoes &politica);
    ~PortaHttp();
    PortaHttp(const PortaHttp &) = delete;
    PortaHttp &operator=(const PortaHttp &) = delete;

    // Listens on endereco; over TLS 1.2 or later when certificado and chave (PEM text)
    // are given. False, with the reason in erro, when the port cannot be opened.
    bool iniciar(const QHostAddress &endereco, const QByteArray &certificado, const QByteArray &chave,
                 QString &erro);
    // Closes connections past their deadlines; called about twice a second.
    void varrer();
    // Stopping: no new connections; every answer from now on closes its connection.
    void pararDeAceitar();
    int pedidosEmAndamento() const;
    // Some request is waiting for or running on a worker (its connection is suspended).
    bool ocupada() const;
    // Closes every connection. Only when ocupada() is false.
    void encerrar();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
