/*
 * Serves one HTTP port with libmicrohttpd: the library's threads call in through aoAcessar,
 * aoConcluir and aoMudarConexao, which forward to Impl. Each connection gets a Conexao from start
 * to close and each request a Troca, kept in MHD's per-request pointer; the two are linked under
 * trava, so varrer can shut down connections that wait too long for a head or send their body too
 * slowly. A request's head is checked for ambiguous framing, optionally authenticated on a worker
 * while the connection is suspended, and its body kept in memory or a temporary file up to a
 * limit. The route's handler then runs on a worker, which queues the answer and resumes the
 * connection.
 */
#include "servidor/http/porta_http.h"

#include "servidor/registro.h"
#include "servidor/status_http.h"

#include <QDateTime>
#include <microhttpd.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// A body past its limit (sent chunked, so its size was not known) is read on and thrown
// away for at most this much, so that the client can still read the refusal; past it,
// the connection is dropped.
constexpr qint64 kDescarteMaximo = 1024 * 1024;

// Only differences of two readings are used, for the deadlines varrer checks.
qint64 agoraMs() { return QDateTime::currentMSecsSinceEpoch(); }

struct Troca;

// One open connection, known from its start to its end.
struct Conexao {
    // Stays invalid when MHD gave no descriptor; varrer then never shuts this connection down.
    MHD_socket fd = MHD_INVALID_SOCKET;
    qint64 esperaDesde = 0; // the connection's start, or the end of its last answer
    // Set by comecar and cleared by concluido under Impl::trava; varrer reads it under the same
    // lock to tell a waiting connection from a busy one.
    Troca *troca = nullptr; // the request under way
};

// One request, from its head to the end of its answer.
struct Troca {
    enum Fase {
        Autenticando,   // suspended: a worker checks who asks
        AposAutenticar, // the next call is the head's again, after the resume
        Corpo,          // the body is arriving
        Atendendo       // suspended, or answered
    };
    // Starts at Atendendo, in which acesso does nothing; atomic because workers write it and
    // varrer reads it while the event thread may also act.
    std::atomic<Fase> fase{Atendendo};
    PedidoHttp pedido;
    // Points into descricao.rotas; null when nothing matched, which depoisDeAutenticar turns into
    // 404.
    const Rota *rota = nullptr;
    // Cleared by conexaoMudou when the connection closes first, so concluido then leaves the freed
    // Conexao alone.
    Conexao *conexao = nullptr;
    // Headers returned by the authentication step, added to the route's answer.
    QList<QPair<QByteArray, QByteArray>> cabecalhosExtras;
    // Most body bytes kept; past it the rest is thrown away and the answer is 413.
    qint64 limite = 0;
    // Both atomic because varrer reads them, outside the event thread, to compute the body's rate.
    std::atomic<qint64> corpoDesde{0};
    std::atomic<qint64> recebidos{0};
    qint64 descartados = 0;
    bool excedeu = false;
    // Set once a write to the body's file fails; later pieces are read but not stored, and atender
    // answers 507.
    bool falhaDisco = false;
};

} // namespace

struct PortaHttp::Impl {
    DescricaoPorta descricao;
    PoliticaConexoes politica;
    MHD_Daemon *daemon = nullptr;
    QByteArray certificado, chave; // kept while the daemon lives
    std::unique_ptr<FilaTrabalho> fila;
    // Set by pararDeAceitar; from then on each answer carries Connection: close, so kept-alive
    // connections end after it.
    std::atomic<bool> parando{false};
    // Requests between comecar and concluido, reported by pedidosEmAndamento.
    std::atomic<int> emAndamento{0};
    mutable std::mutex trava; // conexoes, and the link between a connection and its request
    // Each live Conexao, owned here: created on the start notification and deleted on the closing
    // one.
    std::unordered_set<Conexao *> conexoes;

    // --- answers ---------------------------------------------------------------------

    MHD_Response *criarResposta(const RespostaHttp &r, const QList<QPair<QByteArray, QByteArray>> &extras)
    {
        MHD_Response *resposta = nullptr;
        // A file answer is read from its own descriptor as the client takes it; any other body is
        // copied by MHD, so r may go away after this returns.
        if (r.arquivo) {
            if (!r.arquivo->isOpen())
                r.arquivo->open(QIODevice::ReadOnly);
            // MHD closes the descriptor it is given: it gets its own, and reads the file
            // from disk as the client takes it.
            const int fd = r.arquivo->isOpen() ? ::dup(r.arquivo->handle()) : -1;
            // A file that cannot be opened or duplicated leaves resposta null, and the caller
            // returns MHD_NO.
            if (fd >= 0) {
                resposta = MHD_create_response_from_fd64(uint64_t(r.arquivo->size()), fd);
                if (!resposta)
                    ::close(fd);
            }
        } else {
            resposta = MHD_create_response_from_buffer(size_t(r.corpo.size()), const_cast<char *>(r.corpo.constData()),
                                                       MHD_RESPMEM_MUST_COPY);
        }
        if (!resposta)
            return nullptr;
        if (!r.tipo.isEmpty())
            MHD_add_response_header(resposta, MHD_HTTP_HEADER_CONTENT_TYPE, r.tipo.constData());
        for (const auto &lista : {r.cabecalhos, extras})
            for (const auto &[nome, valor] : lista)
                MHD_add_response_header(resposta, nome.constData(), valor.constData());
        // Closing during a stop makes a kept-alive connection end after this answer instead of
        // waiting for another request.
        if (r.fechar || parando)
            MHD_add_response_header(resposta, MHD_HTTP_HEADER_CONNECTION, "close");
        return resposta;
    }

    MHD_Result responder(MHD_Connection *c, const RespostaHttp &r,
                         const QList<QPair<QByteArray, QByteArray>> &extras = {})
    {
        MHD_Response *resposta = criarResposta(r, extras);
        if (!resposta)
            return MHD_NO;
        const MHD_Result ok = MHD_queue_response(c, unsigned(r.status), resposta);
        // Queuing keeps its own reference to the response, so this one is released at once.
        MHD_destroy_response(resposta);
        return ok;
    }

    // A refusal that leaves the body unread: the connection cannot carry another request.
    MHD_Result recusar(MHD_Connection *c, int status, const QString &texto)
    {
        RespostaHttp r = descricao.recusa(status, texto);
        r.fechar = true;
        return responder(c, r);
    }

    // From a worker: the connection is suspended, so the answer may be queued from here;
    // resuming hands it back to the event thread, after which the request is not ours.
    void responderRetomando(MHD_Connection *c, Troca &t, RespostaHttp r)
    {
        // Set before resuming, so the event thread's next call to acesso finds nothing left to do;
        // a failed queue is only logged and the connection is resumed in either case.
        t.fase = Troca::Atendendo;
        if (responder(c, r, t.cabecalhosExtras) != MHD_YES)
            Registrar(QStringLiteral("%1: não foi possível enviar a resposta (%2)").arg(descricao.nome, t.pedido.origem));
        MHD_resume_connection(c);
    }

    // Shared by the two 507 cases: the body's file could not be created, or writing to it failed.
    static QString textoSemTemporario()
    {
        return QStringLiteral("O servidor não conseguiu guardar o pedido: a pasta temporária do servidor está cheia "
                              "ou não aceita gravação; nada foi gravado.");
    }

    // A handler's failure, with the status its error's code gives; the details of one that
    // is not ours go only to the log.
    RespostaHttp falhaDoAtendimento(const Troca &t, const std::exception &e)
    {
        const FalhaHttp f = FalhaDaExcecao(e);
        Registrar(QStringLiteral("%1: HTTP %2 (%3): %4").arg(descricao.nome).arg(f.status).arg(t.pedido.origem, f.detalhe));
        const bool nossa = dynamic_cast<const ErroPlandora *>(&e) != nullptr;
        // Example: a non-ErroPlandora exception mapped to 500 answers textoFalhaInterna; a 500
        // from an ErroPlandora, or any other status, keeps f.texto.
        return descricao.recusa(f.status, nossa || f.status != 500 ? f.texto : descricao.textoFalhaInterna);
    }

    // --- a request's steps -----------------------------------------------------------

    const Rota *encontrarRota(const PedidoHttp &p) const
    {
        // The first matching route in descricao.rotas wins, so a prefix route listed earlier
        // shadows a later exact one; a path known only under another method gives 404.
        for (const Rota &r : descricao.rotas) {
            const bool mesmoCaminho = r.prefixo ? p.caminho.startsWith(r.caminho) : p.caminho == r.caminho;
            if (mesmoCaminho && r.metodo == p.metodo)
                return &r;
        }
        return nullptr;
    }

    MHD_Result comecar(MHD_Connection *c, const char *url, const char *metodo, void **estado)
    {
        // The Troca stays in MHD's per-request pointer until concluido deletes it, and is counted
        // in emAndamento on every path out of comecar, refusals included.
        auto *t = new Troca;
        *estado = t;
        ++emAndamento;
        const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        // conexaoMudou stored the Conexao as the socket context; linking under trava makes varrer
        // treat the connection as busy, not idle.
        t->conexao = info ? static_cast<Conexao *>(info->socket_context) : nullptr;
        if (t->conexao) {
            std::lock_guard guarda(trava);
            t->conexao->troca = t;
        }
        // The per-request timeout replaces the idle one while this request runs; concluido sets
        // the idle one back.
        MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, unsigned(politica.pedidoSegundos));
        PedidoHttp &p = t->pedido;
        p.metodo = metodo;
        p.caminho = url;

        // MHD's C callbacks pass one void pointer, so the request and the counters travel
        // together; the counts of Content-Length and Transfer-Encoding feed the framing checks
        // below.
        struct Leitura {
            PedidoHttp *pedido;
            int tamanhos = 0, transferencias = 0;
            bool foraDeUtf8 = false;
        } leitura{&p};
        MHD_get_connection_values(
            c, MHD_HEADER_KIND,
            [](void *cls, MHD_ValueKind, const char *nome, const char *valor) {
                auto &l = *static_cast<Leitura *>(cls);
                l.pedido->cabecalhos.append({QByteArray(nome), QByteArray(valor ? valor : "")});
                // Header names compare without case; the bool adds 0 or 1.
                l.tamanhos += qstricmp(nome, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0;
                l.transferencias += qstricmp(nome, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0;
                return MHD_YES;
            },
            &leitura);
        MHD_get_connection_values(
            c, MHD_GET_ARGUMENT_KIND,
            [](void *cls, MHD_ValueKind, const char *nome, const char *valor) {
                auto &l = *static_cast<Leitura *>(cls);
                // Invalid bytes are still stored, converted with replacement characters, but mark
                // the request for refusal below.
                if (!QByteArrayView(nome).isValidUtf8() || (valor && !QByteArrayView(valor).isValidUtf8()))
                    l.foraDeUtf8 = true;
                l.pedido->consulta.append({QString::fromUtf8(nome), valor ? QString::fromUtf8(valor) : QString()});
                return MHD_YES;
            },
            &leitura);
        const MHD_ConnectionInfo *cliente = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        const QHostAddress par = cliente && cliente->client_addr ? QHostAddress(cliente->client_addr) : QHostAddress();
        // Computed before any check, so each log line below can name the origin.
        p.origem = OrigemDoCliente(par, p.todosOsCabecalhos("X-Forwarded-For"), politica.proxiesConfiaveis);

        // Where a proxy in front and this server could disagree on where the body ends,
        // the request is refused, so that nothing can be smuggled past the proxy.
        QString malformado;
        // Example: "Transfer-Encoding: gzip, chunked" is one header whose value is not exactly
        // chunked, so it is refused; two Content-Length headers are refused even when equal.
        const QByteArray transferencia = p.cabecalho(MHD_HTTP_HEADER_TRANSFER_ENCODING).trimmed().toLower();
        if (!p.caminho.startsWith('/'))
            malformado = QStringLiteral("Pedido malformado: o caminho deve começar por \"/\".");
        else if (leitura.tamanhos > 1)
            malformado = QStringLiteral("Pedido malformado: mais de um Content-Length.");
        else if (leitura.transferencias > 0 && leitura.tamanhos > 0)
            malformado = QStringLiteral("Pedido malformado: Content-Length e Transfer-Encoding juntos.");
        else if (leitura.transferencias > 1 || (leitura.transferencias == 1 && transferencia != "chunked"))
            malformado = QStringLiteral("Pedido malformado: só se aceita Transfer-Encoding: chunked.");
        else if (leitura.foraDeUtf8)
            malformado = QStringLiteral("Pedido malformado: os parâmetros do endereço devem estar em UTF-8.");
        if (!malformado.isEmpty()) {
            Registrar(QStringLiteral("%1: pedido malformado recusado (%2)").arg(descricao.nome, p.origem));
            return recusar(c, 400, malformado);
        }

        // Public routes, and ports without autenticar, go straight to the route's checks; an
        // unmatched path on an authenticating port is authenticated first, so an unauthenticated
        // client gets the authentication's refusal, not 404.
        t->rota = encontrarRota(p);
        if (!descricao.autenticar || (t->rota && t->rota->publica))
            return depoisDeAutenticar(c, *t);

        // Who asks is checked on a worker, before anything of the body is read.
        t->fase = Troca::Autenticando;
        // Suspended before queuing, because the worker may resume the connection as soon as the
        // job is queued.
        MHD_suspend_connection(c);
        // Requests for which autenticacaoCara returns true use filaAutenticacaoCara when both are
        // set; all others use the port's own queue.
        FilaTrabalho &filaDaVerificacao =
            descricao.filaAutenticacaoCara && descricao.autenticacaoCara && descricao.autenticacaoCara(t->pedido)
                ? *descricao.filaAutenticacaoCara
                : *fila;
        const bool aceita = filaDaVerificacao.enfileirar([this, c, t] {
            Autenticacao a;
            try {
                a = descricao.autenticar(t->pedido);
            } catch (const std::exception &e) {
                a.recusa = falhaDoAtendimento(*t, e);
            }
            // A refusal here also closes the connection, because the body was never read.
            if (a.recusa) {
                a.recusa->fechar = true;
                return responderRetomando(c, *t, *a.recusa);
            }
            t->pedido.usuario = a.usuario;
            t->cabecalhosExtras = a.cabecalhos;
            // Set before the resume, so the event thread's next call to acesso continues with
            // depoisDeAutenticar.
            t->fase = Troca::AposAutenticar;
            MHD_resume_connection(c);
        });
        // A full queue: no worker will resume the connection, so it is resumed here and the client
        // gets 503.
        if (!aceita) {
            MHD_resume_connection(c);
            return ocupado(c, *t);
        }
        return MHD_YES;
    }

    MHD_Result ocupado(MHD_Connection *c, Troca &t)
    {
        Registrar(QStringLiteral("%1: ocupado demais, pedido recusado (%2)").arg(descricao.nome, t.pedido.origem));
        t.fase = Troca::Atendendo;
        RespostaHttp r =
            descricao.recusa(503, QStringLiteral("O servidor está ocupado demais agora; tente de novo em instantes."));
        // Seconds the client is told to wait.
        r.acrescentarCabecalho("Retry-After", "5");
        r.fechar = true;
        return responder(c, r);
    }

    MHD_Result depoisDeAutenticar(MHD_Connection *c, Troca &t)
    {
        PedidoHttp &p = t.pedido;
        t.fase = Troca::Atendendo;
        if (!t.rota) {
            // The path itself is not logged: it is the client's text.
            Registrar(QStringLiteral("%1: HTTP 404 (%2)").arg(descricao.nome, p.origem));
            return recusar(c, 404, descricao.textoNaoExiste);
        }
        // A route may compute its own limit from the request; otherwise the port's limit holds.
        t.limite = t.rota->limiteCorpo ? t.rota->limiteCorpo(p) : descricao.limiteCorpo;
        // A declared size is checked before any byte arrives: Content-Length 2000 against a limit
        // of 1000, or one that is no number, gets 413 at once; a chunked body can only be caught
        // in guardar.
        if (const QByteArray declarado = p.cabecalho(MHD_HTTP_HEADER_CONTENT_LENGTH); !declarado.isEmpty()) {
            bool numero = false;
            const qint64 tamanho = declarado.trimmed().toLongLong(&numero);
            if (!numero || tamanho > t.limite) {
                Registrar(QStringLiteral("%1: pedido grande demais recusado (%2)").arg(descricao.nome, p.origem));
                return recusar(c, 413, descricao.textoGrandeDemais);
            }
        }
        if (t.rota->corpo == CorpoRota::Arquivo) {
            p.arquivoCorpo = std::make_shared<QTemporaryFile>();
            // Failing to open the file, for instance on a full disk, answers 507 before any body
            // is read.
            if (!p.arquivoCorpo->open()) {
                Registrar(QStringLiteral("%1: sem arquivo temporário para o corpo: %2")
                              .arg(descricao.nome, p.arquivoCorpo->errorString()));
                return recusar(c, 507, textoSemTemporario());
            }
        }
        // Set before the phase becomes Corpo, so varrer, which reads the phase first, never
        // measures the rate from zero.
        t.corpoDesde = agoraMs();
        t.fase = Troca::Corpo;
        return MHD_YES;
    }

    // Keeps a piece of the body, or throws it away once the body is past its limit.
    MHD_Result guardar(Troca &t, const char *dados, size_t tamanho)
    {
        // Example: limit 1000 and pieces of 600 and 600: the second makes recebidos 1200, so it is
        // dropped whole and excedeu stays set; dropping goes on until more than kDescarteMaximo
        // bytes are gone, when MHD_NO ends the connection.
        t.recebidos += qint64(tamanho);
        if (t.excedeu || t.recebidos > t.limite) {
            t.excedeu = true;
            t.descartados += qint64(tamanho);
            return t.descartados > kDescarteMaximo ? MHD_NO : MHD_YES;
        }
        // After a write failure the rest is read and dropped, so atender can still send 507.
        if (t.falhaDisco)
            return MHD_YES;
        // Without a file the body grows in memory, bounded by limite.
        if (!t.pedido.arquivoCorpo) {
            t.pedido.corpo.append(dados, qsizetype(tamanho));
        } else if (t.pedido.arquivoCorpo->write(dados, qint64(tamanho)) != qint64(tamanho)) {
            Registrar(QStringLiteral("%1: corpo não guardado: %2")
                          .arg(descricao.nome, t.pedido.arquivoCorpo->errorString()));
            t.falhaDisco = true;
        }
        return MHD_YES;
    }

    // The whole body is in: the route's handler runs on a worker.
    MHD_Result atender(MHD_Connection *c, Troca &t)
    {
        t.fase = Troca::Atendendo;
        if (t.excedeu) {
            Registrar(QStringLiteral("%1: pedido grande demais recusado (%2)").arg(descricao.nome, t.pedido.origem));
            return recusar(c, 413, descricao.textoGrandeDemais);
        }
        // Flushed here, so a failing disk is answered with 507 before the handler gets a short
        // file.
        if (t.pedido.arquivoCorpo && !t.falhaDisco && !t.pedido.arquivoCorpo->flush()) {
            Registrar(QStringLiteral("%1: corpo não guardado: %2")
                          .arg(descricao.nome, t.pedido.arquivoCorpo->errorString()));
            t.falhaDisco = true;
        }
        if (t.falhaDisco)
            return recusar(c, 507, textoSemTemporario());
        // Suspended before queuing, as in comecar: the worker resumes it once the answer is
        // queued.
        MHD_suspend_connection(c);
        const bool aceita = fila->enfileirar([this, c, &t] {
            RespostaHttp r;
            try {
                r = t.rota->atender(t.pedido);
            } catch (const std::exception &e) {
                r = falhaDoAtendimento(t, e);
            }
            responderRetomando(c, t, std::move(r));
        });
        if (!aceita) {
            MHD_resume_connection(c);
            return ocupado(c, t);
        }
        return MHD_YES;
    }

    MHD_Result acesso(MHD_Connection *c, const char *url, const char *metodo, const char *dados, size_t *tamanho,
                      void **estado)
    {
        auto *t = static_cast<Troca *>(*estado);
        // A null per-request pointer marks MHD's first call for a request, made once its head is
        // in.
        if (!t)
            return comecar(c, url, metodo, estado);
        if (t->fase == Troca::AposAutenticar) {
            // After the resume, MHD calls again as for the head.
            const MHD_Result r = depoisDeAutenticar(c, *t);
            // A resumed call may already carry body bytes; when the request reached Corpo and
            // bytes came, they fall through to guardar instead of being lost.
            if (t->fase != Troca::Corpo || *tamanho == 0)
                return r;
        }
        // Calls in any other phase, such as after an answer was queued, have nothing to do.
        if (t->fase != Troca::Corpo)
            return MHD_YES;
        if (*tamanho > 0) {
            const size_t n = *tamanho;
            *tamanho = 0;
            return guardar(*t, dados, n);
        }
        return atender(c, *t);
    }

    void concluido(MHD_Connection *c, void **estado, MHD_RequestTerminationCode como)
    {
        auto *t = static_cast<Troca *>(*estado);
        if (!t)
            return;
        *estado = nullptr;
        // Kept open for another request, the connection is idle again.
        if (como == MHD_REQUEST_TERMINATED_COMPLETED_OK)
            MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, unsigned(politica.ociosaSegundos));
        {
            // Under trava, since varrer may be reading this Conexao; one already gone, cleared by
            // conexaoMudou, is skipped.
            std::lock_guard guarda(trava);
            if (t->conexao) {
                t->conexao->troca = nullptr;
                t->conexao->esperaDesde = agoraMs();
            }
        }
        delete t;
        // Dropped only after the Troca is freed.
        --emAndamento;
    }

    void conexaoMudou(MHD_Connection *c, void **contexto, MHD_ConnectionNotificationCode codigo)
    {
        // The start notification creates and registers the Conexao; any other code means the
        // connection is closing.
        if (codigo == MHD_CONNECTION_NOTIFY_STARTED) {
            auto *conexao = new Conexao;
            const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            conexao->fd = info ? info->connect_fd : MHD_INVALID_SOCKET;
            conexao->esperaDesde = agoraMs();
            // A small answer goes at once, not after the client's delayed acknowledgement.
            if (conexao->fd != MHD_INVALID_SOCKET) {
                int sim = 1;
                ::setsockopt(conexao->fd, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
            }
            // Registered under trava, so varrer sees it from now on.
            std::lock_guard guarda(trava);
            conexoes.insert(conexao);
            *contexto = conexao;
            return;
        }
        auto *conexao = static_cast<Conexao *>(*contexto);
        if (!conexao)
            return;
        std::lock_guard guarda(trava);
        // A request still under way loses its link, so its concluido will not write to the freed
        // Conexao.
        if (conexao->troca)
            conexao->troca->conexao = nullptr;
        conexoes.erase(conexao);
        delete conexao;
        *contexto = nullptr;
    }
};

namespace {

MHD_Result aoAcessar(void *cls, MHD_Connection *c, const char *url, const char *metodo, const char *,
                     const char *dados, size_t *tamanho, void **estado)
{
    return static_cast<PortaHttp::Impl *>(cls)->acesso(c, url, metodo, dados, tamanho, estado);
}

void aoConcluir(void *cls, MHD_Connection *c, void **estado, MHD_RequestTerminationCode como)
{
    static_cast<PortaHttp::Impl *>(cls)->concluido(c, estado, como);
}

void aoMudarConexao(void *cls, MHD_Connection *c, void **contexto, MHD_ConnectionNotificationCode codigo)
{
    static_cast<PortaHttp::Impl *>(cls)->conexaoMudou(c, contexto, codigo);
}

void aoRegistrarErro(void *cls, const char *formato, va_list argumentos)
{
    char texto[512];
    // Longer messages are cut to fit the 512-byte buffer.
    std::vsnprintf(texto, sizeof texto, formato, argumentos);
    const QString linha = QString::fromUtf8(texto).trimmed();
    // A client that goes away, that the deadlines cut off or that a cap turns away is
    // routine: one line per connection would let anyone flood the log.
    if (linha.contains(QLatin1String("clos"), Qt::CaseInsensitive)
        || linha.contains(QLatin1String("timed out"), Qt::CaseInsensitive)
        || linha.contains(QLatin1String("timeout"), Qt::CaseInsensitive)
        || linha.contains(QLatin1String("limit"), Qt::CaseInsensitive))
        return;
    // cls is descricao.nome, given with MHD_OPTION_EXTERNAL_LOGGER.
    Registrar(QStringLiteral("%1: %2").arg(*static_cast<const QString *>(cls), linha));
}

} // namespace

PortaHttp::PortaHttp(DescricaoPorta descricao, const PoliticaConexoes &politica) : d(std::make_unique<Impl>())
{
    d->descricao = std::move(descricao);
    d->politica = politica;
}

PortaHttp::~PortaHttp()
{
    // The daemon stops first, so its threads no longer call into d when the worker queue is
    // destroyed.
    encerrar();
    d->fila.reset();
}

bool PortaHttp::iniciar(const QHostAddress &endereco, const QByteArray &certificado, const QByteArray &chave,
                        QString &erro)
{
    // Made before the daemon, since the first request may already need it.
    d->fila = std::make_unique<FilaTrabalho>(d->descricao.trabalhadores, d->politica.limiteFila);
    sockaddr_storage local{};
    socklen_t tamanho = 0;
    // MHD runs its own event threads with epoll; suspend and resume carry the hand-off to workers.
    unsigned int flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    // The listening address is built by hand for MHD_OPTION_SOCK_ADDR; an IPv6 address also needs
    // MHD_USE_IPv6.
    if (endereco.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&local);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(d->descricao.numero));
        const Q_IPV6ADDR bytes = endereco.toIPv6Address();
        std::memcpy(&v6->sin6_addr, &bytes, sizeof bytes);
        tamanho = sizeof *v6;
        flags |= MHD_USE_IPv6;
    } else {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&local);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(d->descricao.numero));
        v4->sin_addr.s_addr = htonl(endereco.toIPv4Address());
        tamanho = sizeof *v4;
    }
    Q_UNUSED(tamanho);
    // An empty certificate means plain HTTP.
    const bool tls = !certificado.isEmpty();
    if (tls) {
        flags |= MHD_USE_TLS;
        d->certificado = certificado;
        d->chave = chave;
    }
    const PoliticaConexoes &p = d->politica;
    // Without TLS the certificate entry becomes MHD_OPTION_END, so MHD stops reading there and the
    // key and priority entries are ignored.
    MHD_OptionItem opcoes[] = {
        // First, so that every message of the library goes to our log.
        {MHD_OPTION_EXTERNAL_LOGGER, intptr_t(&aoRegistrarErro), &d->descricao.nome},
        {MHD_OPTION_SOCK_ADDR, 0, &local},
        {MHD_OPTION_THREAD_POOL_SIZE, p.threadsEventos, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, p.ociosaSegundos, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, p.total, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, p.porEndereco, nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, p.backlog, nullptr},
        // A request with a malformed head, or an HTTP/1.1 one without Host, gets 400.
        {MHD_OPTION_STRICT_FOR_CLIENT, 1, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&aoConcluir), d.get()},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&aoMudarConexao), d.get()},
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, const_cast<char *>(d->certificado.constData())},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char *>(d->chave.constData())},
        {MHD_OPTION_HTTPS_PRIORITIES, 0,
         const_cast<char *>("NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:%SERVER_PRECEDENCE")},
        {MHD_OPTION_END, 0, nullptr},
    };
    // MHD_OPTION_ARRAY passes the list above; d.get() is the cls each callback casts back to Impl.
    d->daemon = MHD_start_daemon(flags, quint16(d->descricao.numero), nullptr, nullptr, &aoAcessar, d.get(),
                                 MHD_OPTION_ARRAY, opcoes, MHD_OPTION_END);
    if (!d->daemon) {
        erro = tls ? QStringLiteral("não foi possível escutar em %1:%2 com o certificado e a chave dados "
                                    "(a porta está em uso, ou a chave não é a do certificado)")
                         .arg(endereco.toString())
                         .arg(d->descricao.numero)
                   : QStringLiteral("não foi possível escutar em %1:%2").arg(endereco.toString()).arg(d->descricao.numero);
        return false;
    }
    return true;
}

// Two deadlines: a connection with no request, just opened or idle after an answer, has
// cabecalhoSegundos to send a head; a body has carenciaCorpoSegundos of grace, after which its
// average must reach taxaMinimaCorpo bytes per second.
void PortaHttp::varrer()
{
    const qint64 agora = agoraMs();
    const PoliticaConexoes &p = d->politica;
    int fechadas = 0;
    std::lock_guard guarda(d->trava);
    for (Conexao *c : d->conexoes) {
        bool vencida = false;
        if (!c->troca) {
            vencida = agora - c->esperaDesde > p.cabecalhoSegundos * 1000LL;
        } else if (c->troca->fase == Troca::Corpo) {
            const qint64 decorrido = agora - c->troca->corpoDesde;
            // Example: taxaMinimaCorpo 1000 and 20 s elapsed: fewer than 20000 bytes is too slow;
            // comparing products avoids a division.
            vencida = decorrido > p.carenciaCorpoSegundos * 1000LL
                      && c->troca->recebidos * 1000 < p.taxaMinimaCorpo * decorrido;
        }
        // The event thread sees the connection end and closes it; the descriptor stays
        // valid until then, since closing it needs this lock first.
        if (vencida && c->fd != MHD_INVALID_SOCKET && ::shutdown(c->fd, SHUT_RDWR) == 0)
            ++fechadas;
    }
    if (fechadas > 0)
        Registrar(QStringLiteral("%1: %2 conexão(ões) lenta(s) demais fechada(s)").arg(d->descricao.nome).arg(fechadas));
}

void PortaHttp::pararDeAceitar()
{
    // Set first, so answers sent from now on carry Connection: close.
    d->parando = true;
    if (d->daemon) {
        // Quiescing hands back the listening socket, which is closed here; open connections carry
        // on.
        const MHD_socket escuta = MHD_quiesce_daemon(d->daemon);
        if (escuta != MHD_INVALID_SOCKET)
            ::close(escuta);
    }
}

int PortaHttp::pedidosEmAndamento() const { return d->emAndamento; }

bool PortaHttp::ocupada() const
{
    // True while either worker queue, the port's own or the expensive-authentication one, reports
    // pending jobs.
    return (d->fila && d->fila->pendentes() > 0)
           || (d->descricao.filaAutenticacaoCara && d->descricao.filaAutenticacaoCara->pendentes() > 0);
}

void PortaHttp::encerrar()
{
    if (d->daemon)
        MHD_stop_daemon(d->daemon);
    // A second call finds the daemon null and does nothing.
    d->daemon = nullptr;
}
