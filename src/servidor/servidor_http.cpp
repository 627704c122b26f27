#include "servidor/servidor_http.h"

#include "templates/colunas_template.h"
#include "servidor/paginas.h"
#include "servidor/registro.h"
#include "servidor/status_http.h"
#include "servidor/soap.h"
#include "servicos/sessao_servidor.h"

#include <QFile>
#include <QTemporaryFile>
#include <openssl/ssl.h>
#include <httplib.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

const char *kTipoXml = "text/xml; charset=utf-8";
const char *kTipoHtml = "text/html; charset=utf-8";
const char *kTipoJson = "application/json; charset=utf-8";

std::string std8(const QString &s) { return s.toStdString(); }

void responderFalha(httplib::Response &res, const QString &codigo, const QString &mensagem)
{
    const QByteArray xml = FalhaSoap(codigo, mensagem);
    res.status = 500; // SOAP 1.1 answers every fault with 500
    res.set_content(xml.constData(), size_t(xml.size()), kTipoXml);
}

void responderPagina(httplib::Response &res, const Pagina &p)
{
    res.status = p.status;
    res.set_content(p.html.constData(), size_t(p.html.size()), kTipoHtml);
}

QString origem(const httplib::Request &req) { return QString::fromStdString(req.remote_addr); }

void atenderSoap(ServicoUsuario &servico, const httplib::Request &req, httplib::Response &res)
{
    const ChamadaGetUser chamada =
        LerChamadaGetUser(QByteArray::fromRawData(req.body.data(), qsizetype(req.body.size())));
    if (!chamada.erro.isEmpty()) {
        Registrar(QStringLiteral("getUser recusado (%1): %2").arg(origem(req), chamada.erro));
        responderFalha(res, "Client", chamada.erro);
        return;
    }
    try {
        const Atendimento a = servico.atender(chamada.texto, origem(req));
        Registrar(QStringLiteral("%1 %2 (%3)").arg(a.operacao, a.desfecho, origem(req)));
        const QByteArray xml = RespostaGetUser(chamada.namespaceUri, a.resposta);
        res.set_content(xml.constData(), size_t(xml.size()), kTipoXml);
    } catch (const std::exception &e) {
        const FalhaHttp f = FalhaDaExcecao(e);
        Registrar(QStringLiteral("getUser %1 (%2): %3")
                      .arg(f.status < 500 ? u"recusado" : u"falhou", origem(req), f.detalhe));
        responderFalha(res, f.status < 500 ? "Client" : "Server", f.texto);
    }
}

void atenderAtivacao(ServicoUsuario &servico, const httplib::Request &req, httplib::Response &res)
{
    const QString codigo = QString::fromStdString(req.get_param_value("codigo"));
    try {
        const ResultadoAtivacao r = servico.ativarPorCodigo(codigo);
        static const char *nomes[] = {"conta ativada", "link expirado", "link já usado", "link desconhecido"};
        Registrar(QStringLiteral("ATIVAR %1 (%2)").arg(QString::fromUtf8(nomes[int(r)]), origem(req)));
        responderPagina(res, PaginaAtivacao(r));
    } catch (const std::exception &e) {
        Registrar(QStringLiteral("ATIVAR falhou (%1): %2").arg(origem(req), QString::fromStdString(e.what())));
        responderPagina(res,
                        PaginaSimples(500, QStringLiteral("Falha no servidor"),
                                      QStringLiteral("A conta não pôde ser ativada agora. Tente de novo mais tarde.")));
    }
}

void responderDados(httplib::Response &res, const RespostaDados &r)
{
    res.status = r.status;
    res.set_content(r.corpo.constData(), size_t(r.corpo.size()), kTipoJson);
}

// The account the hook below proved for the request this thread is answering: httplib
// runs the hook and then the route's handler on one thread, one request at a time.
thread_local Usuario usuarioDoPedido;

// Every request of the data and event ports proves its account before it is routed, so
// that nothing of its body is read for someone unknown. The one place to ask who it is.
void exigirAcesso(httplib::Server &srv, ControleAcesso &acesso, const char *porta)
{
    srv.set_pre_routing_handler([&acesso, porta](const httplib::Request &req, httplib::Response &res) {
        const Acesso a = acesso.verificar(QString::fromStdString(req.get_header_value("Authorization")), origem(req));
        if (!a.registro.isEmpty())
            Registrar(QStringLiteral("%1: %2 (%3)").arg(QLatin1String(porta), a.registro, origem(req)));
        if (a.status == 200) {
            usuarioDoPedido = a.usuario;
            if (!a.tokenNovo.isEmpty())
                res.set_header(kCabecalhoSessao, std8(a.tokenNovo));
            return httplib::Server::HandlerResponse::Unhandled;
        }
        usuarioDoPedido = {};
        if (a.status == 401)
            res.set_header("WWW-Authenticate", "Basic realm=\"plandora\"");
        if (a.status == 429)
            res.set_header("Retry-After", "60");
        // The body was left unread: the connection cannot carry another request.
        res.set_header("Connection", "close");
        responderDados(res, ServicoDados::erro(a.status, a.texto));
        return httplib::Server::HandlerResponse::Handled;
    });
}

void limitar(httplib::Server &srv, qsizetype limite)
{
    srv.set_payload_max_length(size_t(limite));
    srv.set_read_timeout(10);
    srv.set_write_timeout(10);
    srv.set_idle_interval(0, 100000);
    srv.set_keep_alive_timeout(5);
    srv.set_keep_alive_max_count(100);
    // A small answer goes at once, not after the client's delayed acknowledgement.
    srv.set_tcp_nodelay(true);
    // Without SO_REUSEPORT (httplib's default sets it), a port that another listener holds
    // (a second server started by mistake) fails to bind instead of sharing its connections.
    srv.set_socket_options([](socket_t sock) {
        int sim = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    });
}

void montarDados(httplib::Server &srv, ServicoDados &dados, ControleAcesso &acesso, const OpcoesHttp &opcoes)
{
    limitar(srv, opcoes.limitePedidoDados);
    exigirAcesso(srv, acesso, "dados");
    // Large layouts take longer than the SOAP calls to arrive and to go.
    srv.set_read_timeout(60);
    srv.set_write_timeout(60);
    const auto rota = [&](const char *nome,
                          RespostaDados (ServicoDados::*operacao)(const QByteArray &, const Usuario &)) {
        srv.Post(std8(CaminhoDados()) + nome, [&dados, operacao](const httplib::Request &req, httplib::Response &res) {
            responderDados(res, (dados.*operacao)(QByteArray::fromRawData(req.body.data(), qsizetype(req.body.size())),
                                                  usuarioDoPedido));
        });
    };
    rota("/consulta", &ServicoDados::consulta);
    rota("/aplicar", &ServicoDados::aplicar);
    srv.set_error_handler([&opcoes](const httplib::Request &req, httplib::Response &res) {
        if (res.status == 413) {
            Registrar(QStringLiteral("pedido de dados grande demais recusado (%1)").arg(origem(req)));
            responderDados(
                res,
                ServicoDados::erro(
                    413, QStringLiteral("Pedido grande demais (limite de %1 bytes).").arg(opcoes.limitePedidoDados)));
        } else if (res.body.empty()) {
            Registrar(QStringLiteral("dados: HTTP %1 (%2)").arg(res.status).arg(origem(req)));
            responderDados(
                res, ServicoDados::erro(res.status, QStringLiteral("Este endereço não existe no servidor de dados.")));
        }
    });
    srv.set_exception_handler([](const httplib::Request &req, httplib::Response &res, std::exception_ptr erro) {
        const FalhaHttp f = FalhaDoErro(erro);
        Registrar(QStringLiteral("dados: HTTP %1 (%2): %3").arg(f.status).arg(origem(req), f.detalhe));
        responderDados(res, ServicoDados::erro(f.status, f.texto));
    });
}

// A sent file travels as the raw body, or in base64 inside a JSON one: a third larger,
// plus the other parameters. A body over its limit is refused from its Content-Length
// before it is read, and a chunked one as soon as it passes the limit.
qint64 limiteCorpoJson(const OpcoesHttp &opcoes) { return (opcoes.limiteUpload + 2) / 3 * 4 + 64 * 1024; }

bool corpoBinario(const httplib::Request &req)
{
    return req.get_header_value("Content-Type").rfind("application/octet-stream", 0) == 0;
}

enum class Leitura {
    Completa,
    GrandeDemais, // past the limit: the rest was not kept
    Interrompida
};

// Reads the body a piece at a time into guardar.
Leitura lerCorpo(const httplib::Request &req, const httplib::ContentReader &leitor, qint64 limite,
                 const std::function<bool(const char *, size_t)> &guardar)
{
    const bool comTamanho = req.has_header("Content-Length");
    bool numero = false;
    const qint64 declarado = QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong(&numero);
    bool excedeu = comTamanho && (!numero || declarado > limite);
    qint64 lidos = 0;
    // A body refused from its length is still drained, so that the answer reaches the
    // client; a chunked one is cut off.
    const bool ok = leitor([&](const char *dados, size_t tamanho) {
        lidos += qint64(tamanho);
        if (excedeu || lidos > limite) {
            excedeu = true;
            return comTamanho;
        }
        return guardar(dados, tamanho);
    });
    return excedeu ? Leitura::GrandeDemais : ok ? Leitura::Completa : Leitura::Interrompida;
}

void montarEventos(httplib::Server &srv, ServicoEventos &eventos, ControleAcesso &acesso, const OpcoesHttp &opcoes)
{
    limitar(srv, std::max(limiteCorpoJson(opcoes), opcoes.limiteUpload));
    exigirAcesso(srv, acesso, "eventos");
    srv.set_read_timeout(60);
    srv.set_write_timeout(60);
    const auto recusar = [&opcoes](const httplib::Request &req, const httplib::ContentReader &leitor,
                                   httplib::Response &res, int status, const QString &texto) {
        lerCorpo(req, leitor, std::max(limiteCorpoJson(opcoes), opcoes.limiteUpload),
                 [](const char *, size_t) { return true; });
        responderDados(res, ServicoDados::erro(status, texto));
    };
    srv.Post(std8(CaminhoEventos()) + R"(/([A-Za-z]+))", [&eventos, &opcoes,
                                                          recusar](const httplib::Request &req, httplib::Response &res,
                                                                   const httplib::ContentReader &leitor) {
        const QString grandeDemais =
            QStringLiteral("Arquivo grande demais (limite de %1 bytes).").arg(opcoes.limiteUpload);
        PedidoEvento pedido;
        pedido.usuario = usuarioDoPedido;
        for (const auto &[nome, valor] : req.params)
            pedido.consulta.append({QString::fromStdString(nome), QString::fromStdString(valor)});
        pedido.respostaBinaria = req.get_header_value("Accept").find("application/octet-stream") != std::string::npos;
        pedido.origem = origem(req);
        pedido.corpoBinario = corpoBinario(req);
        // Both forms go to disk as they come: a JSON body carries the file in base64.
        QTemporaryFile corpo;
        const QString semDisco = QStringLiteral("A pasta temporária do servidor está cheia ou não aceita gravação; "
                                                "o arquivo enviado não foi guardado e nada foi gravado.");
        if (!corpo.open())
            return recusar(req, leitor, res, 507, semDisco);
        bool gravou = true;
        const Leitura lido = lerCorpo(req, leitor,
                                      pedido.corpoBinario ? opcoes.limiteUpload : limiteCorpoJson(opcoes),
                                      [&corpo, &gravou](const char *dados, size_t tamanho) {
                                          gravou = corpo.write(dados, qint64(tamanho)) == qint64(tamanho);
                                          return gravou;
                                      });
        if (!gravou || (lido == Leitura::Completa && !corpo.flush())) {
            Registrar(QStringLiteral("envio não guardado: %1").arg(corpo.errorString()));
            res.set_header("Connection", "close");
            return responderDados(res, ServicoDados::erro(507, semDisco));
        }
        pedido.arquivoCorpo = corpo.fileName();
        if (lido != Leitura::Completa) {
            const bool grande = lido == Leitura::GrandeDemais;
            Registrar(
                QStringLiteral("envio %1 (%2)").arg(grande ? u"grande demais recusado" : u"interrompido", origem(req)));
            res.set_header("Connection", "close");
            return responderDados(
                res, grande ? ServicoDados::erro(413, grandeDemais)
                            : ServicoDados::erro(400, QStringLiteral("O envio foi interrompido antes do fim.")));
        }
        const QString evento = QString::fromStdString(req.matches[1].str());
        const RespostaEvento resposta = eventos.atender(evento, pedido);
        if (!resposta.arquivo)
            return responderDados(res, resposta.dados);
        // The file goes as it is stored, a piece at a time, straight from disk.
        const auto arquivo = resposta.arquivo;
        res.set_content_provider(size_t(arquivo->size()), resposta.tipoArquivo.toStdString(),
                                 [arquivo](size_t inicio, size_t tamanho, httplib::DataSink &destino) {
                                     const QByteArray parte =
                                         arquivo->seek(qint64(inicio))
                                             ? arquivo->read(qint64(std::min<size_t>(tamanho, 256 * 1024)))
                                             : QByteArray();
                                     return !parte.isEmpty() && destino.write(parte.constData(), size_t(parte.size()));
                                 });
    });
    srv.set_error_handler([&opcoes](const httplib::Request &req, httplib::Response &res) {
        if (res.status == 413) {
            Registrar(QStringLiteral("envio grande demais recusado (%1)").arg(origem(req)));
            responderDados(
                res, ServicoDados::erro(
                         413, QStringLiteral("Arquivo grande demais (limite de %1 bytes).").arg(opcoes.limiteUpload)));
        } else if (res.body.empty()) {
            Registrar(QStringLiteral("eventos: HTTP %1 (%2)").arg(res.status).arg(origem(req)));
            responderDados(res, ServicoDados::erro(res.status,
                                                   QStringLiteral("Este endereço não existe no servidor de eventos.")));
        }
    });
    srv.set_exception_handler([](const httplib::Request &req, httplib::Response &res, std::exception_ptr erro) {
        const FalhaHttp f = FalhaDoErro(erro);
        Registrar(QStringLiteral("eventos: HTTP %1 (%2): %3").arg(f.status).arg(origem(req), f.detalhe));
        responderDados(res, ServicoDados::erro(f.status, f.texto));
    });
}

// A plain listener, or one over TLS 1.2 or later with the given certificate chain and key;
// null (and the reason logged) when these cannot be loaded.
std::unique_ptr<httplib::Server> novoServidor(const OpcoesHttp &opcoes)
{
    if (opcoes.certificado.isEmpty())
        return std::make_unique<httplib::Server>();
    const QByteArray certificado = QFile::encodeName(opcoes.certificado);
    const QByteArray chave = QFile::encodeName(opcoes.chave);
    QString motivo;
    auto srv = std::make_unique<httplib::SSLServer>([&](SSL_CTX &ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(&ctx, certificado.constData()) != 1)
            motivo = QStringLiteral("não foi possível ler o certificado %1").arg(opcoes.certificado);
        else if (SSL_CTX_use_PrivateKey_file(&ctx, chave.constData(), SSL_FILETYPE_PEM) != 1)
            motivo = QStringLiteral("não foi possível ler a chave %1").arg(opcoes.chave);
        else if (SSL_CTX_check_private_key(&ctx) != 1)
            motivo = QStringLiteral("a chave %1 não é a do certificado %2").arg(opcoes.chave, opcoes.certificado);
        return motivo.isEmpty();
    });
    if (!srv->is_valid()) {
        Registrar(motivo.isEmpty() ? QStringLiteral("não foi possível preparar o TLS") : motivo);
        return nullptr;
    }
    return srv;
}

} // namespace

QString CaminhoEventos() { return QStringLiteral("/eventos"); }

QString CaminhoDados() { return QLatin1Char('/') + QLatin1String(kPoolerDados); }

QString CaminhoEndpoint() { return QStringLiteral("/vorazuru/multi/plandora/serverUsuario.php"); }
QString CaminhoWsdl() { return QStringLiteral("/vorazuru/multi/plandora/serviceUsuario.wsdl"); }

int Servir(ServicoUsuario &servico, ServicoDados &dados, ServicoEventos &eventos, ControleAcesso &acesso,
           const OpcoesHttp &opcoes,
           const std::function<void()> &aoIniciar)
{
    // SIGINT and SIGTERM are taken by one waiting thread, which stops the server cleanly.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    const std::unique_ptr<httplib::Server> srvUsuario = novoServidor(opcoes);
    const std::unique_ptr<httplib::Server> srvDadosTls = novoServidor(opcoes);
    const std::unique_ptr<httplib::Server> srvEventosTls = novoServidor(opcoes);
    if (!srvUsuario || !srvDadosTls || !srvEventosTls)
        return 1;
    httplib::Server &srv = *srvUsuario, &srvDados = *srvDadosTls, &srvEventos = *srvEventosTls;
    limitar(srv, opcoes.limitePedido);
    montarDados(srvDados, dados, acesso, opcoes);
    montarEventos(srvEventos, eventos, acesso, opcoes);

    const std::string endpoint = std8(CaminhoEndpoint());
    const QByteArray wsdl = DocumentoWsdl(opcoes.urlPublica + CaminhoEndpoint());
    const auto enviarWsdl = [wsdl](const httplib::Request &req, httplib::Response &res) {
        Registrar(QStringLiteral("WSDL enviado (%1)").arg(origem(req)));
        res.set_content(wsdl.constData(), size_t(wsdl.size()), kTipoXml);
    };

    srv.Post(endpoint, [&](const httplib::Request &req, httplib::Response &res) { atenderSoap(servico, req, res); });
    srv.Get(endpoint, [&](const httplib::Request &req, httplib::Response &res) {
        if (req.has_param("wsdl") || req.has_param("WSDL"))
            return enviarWsdl(req, res);
        responderPagina(res, PaginaSimples(405, QStringLiteral("Serviço de usuários"),
                                           QStringLiteral("Este endereço recebe chamadas SOAP por POST.")));
    });
    srv.Get(std8(CaminhoWsdl()), [&](const httplib::Request &req, httplib::Response &res) { enviarWsdl(req, res); });
    srv.Get(std8(ServicoUsuario::caminhoAtivacao()),
            [&](const httplib::Request &req, httplib::Response &res) { atenderAtivacao(servico, req, res); });
    srv.set_error_handler([&](const httplib::Request &req, httplib::Response &res) {
        if (res.status == 413) {
            Registrar(QStringLiteral("pedido grande demais recusado (%1)").arg(origem(req)));
            responderFalha(res, "Client",
                           QStringLiteral("Pedido grande demais (limite de %1 bytes).").arg(opcoes.limitePedido));
        } else if (res.body.empty()) {
            // The path itself is not logged: it is the client's text.
            Registrar(QStringLiteral("HTTP %1 (%2)").arg(res.status).arg(origem(req)));
            responderPagina(res, PaginaSimples(res.status, QStringLiteral("Não encontrado"),
                                               QStringLiteral("Este endereço não existe neste servidor.")));
        }
    });
    srv.set_exception_handler([&](const httplib::Request &req, httplib::Response &res, std::exception_ptr) {
        Registrar(QStringLiteral("falha inesperada (%1)").arg(origem(req)));
        responderFalha(res, "Server", QStringLiteral("Falha interna do servidor."));
    });

    for (auto [servidor, porta] : {std::pair{&srv, opcoes.porta}, std::pair{&srvDados, opcoes.portaDados},
                                   std::pair{&srvEventos, opcoes.portaEventos}}) {
        if (!servidor->bind_to_port(std8(opcoes.endereco), porta)) {
            Registrar(QStringLiteral("não foi possível escutar em %1:%2").arg(opcoes.endereco).arg(porta));
            return 1;
        }
    }
    // Stopping closes the listening sockets only: the requests already taken are answered
    // (their connections then close) before listen_after_bind returns.
    std::atomic<bool> terminou{false};
    std::thread vigia([&srv, &srvDados, &srvEventos, &terminou, sinais] {
        int sinal = 0;
        sigwait(&sinais, &sinal);
        if (terminou)
            return;
        Registrar(QStringLiteral("parando (sinal %1): atendendo os pedidos em andamento").arg(sinal));
        // A signal that came before the server began listening must stop it all the same.
        while (!terminou && !srv.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        srv.stop();
        srvDados.stop();
        srvEventos.stop();
    });
    aoIniciar();
    // Either listener ending (a signal, a failure) stops the other one too.
    bool okDados = true, okEventos = true;
    std::thread ouvinteDados([&] {
        okDados = srvDados.listen_after_bind();
        srv.stop();
    });
    std::thread ouvinteEventos([&] {
        okEventos = srvEventos.listen_after_bind();
        srv.stop();
    });
    const bool okUsuarios = srv.listen_after_bind();
    srvDados.stop();
    srvEventos.stop();
    ouvinteDados.join();
    ouvinteEventos.join();
    const bool ok = okUsuarios && okDados && okEventos;
    terminou = true;
    // The watcher is still waiting when the server stopped on its own: wake it.
    pthread_kill(vigia.native_handle(), SIGTERM);
    vigia.join();
    Registrar(QStringLiteral("parado"));
    return ok ? 0 : 1;
}
