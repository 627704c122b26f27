/*
 * Builds the HTTP ports the server runs, with their routes, and hands them to ExecutarPortas. The
 * user port answers SOAP getUser calls through ServicoUsuario, serves the WSDL and the activation
 * link, and turns its refusals into SOAP faults or HTML pages. The data and event ports first
 * check the Authorization header through ControleAcesso and answer in JSON. Each of those three
 * ports carries the health route, which is also handed to the web port's description. Servir gives
 * the data and event ports one shared FilaTrabalho for password checks, then runs every port under
 * the same connection policy and TLS files.
 */
#include "servidor/servidor_http.h"

#include "servidor/http/execucao_portas.h"
#include "templates/colunas_template.h"
#include "servidor/paginas.h"
#include "servidor/registro.h"
#include "servidor/status_http.h"
#include "servidor/soap.h"
#include "servidor/web/porta_web.h"
#include "servicos/sessao_servidor.h"

#include <QRegularExpression>
#include <thread>

namespace {

const QByteArray kTipoXml = "text/xml; charset=utf-8";
const QByteArray kTipoHtml = "text/html; charset=utf-8";
const QByteArray kTipoJson = "application/json; charset=utf-8";

RespostaHttp falhaSoap(const QString &codigo, const QString &mensagem)
{
    // SOAP 1.1 answers every fault with 500.
    return {500, kTipoXml, FalhaSoap(codigo, mensagem)};
}

RespostaHttp pagina(const Pagina &p) { return {p.status, kTipoHtml, p.html}; }

RespostaHttp json(const RespostaDados &r) { return {r.status, kTipoJson, r.corpo}; }

// The user service's refusals: a SOAP fault where a SOAP client is calling, a page
// where a browser followed a link.
RespostaHttp recusaUsuarios(int status, const QString &texto)
{
    // Only 413 and the 5xx statuses other than 503 reach the caller as SOAP faults, and falhaSoap
    // sends those with HTTP 500. Every other status becomes an HTML page: 404 is titled "Não
    // encontrado", 503 "Servidor ocupado", and 400, 405 or 429 fall to "Pedido inválido".
    if (status == 413)
        return falhaSoap(QStringLiteral("Client"), texto);
    if (status >= 500 && status != 503)
        return falhaSoap(QStringLiteral("Server"), texto);
    const QString titulo = status == 404   ? QStringLiteral("Não encontrado")
                           : status == 503 ? QStringLiteral("Servidor ocupado")
                                           : QStringLiteral("Pedido inválido");
    return pagina(PaginaSimples(status, titulo, texto));
}

RespostaHttp recusaJson(int status, const QString &texto) { return json(ServicoDados::erro(status, texto)); }

RespostaHttp atenderSoap(ServicoUsuario &servico, const PedidoHttp &pedido)
{
    // An unreadable envelope is logged and refused as a Client fault before the service is called.
    const ChamadaGetUser chamada = LerChamadaGetUser(pedido.corpo);
    if (!chamada.erro.isEmpty()) {
        Registrar(QStringLiteral("getUser recusado (%1): %2").arg(pedido.origem, chamada.erro));
        return falhaSoap(QStringLiteral("Client"), chamada.erro);
    }
    try {
        // Statuses from FalhaDaExcecao below 500 blame the request (Client), the rest the server.
        // Only f.texto goes to the caller; f.detalhe stays in the log.
        const Atendimento a = servico.atender(chamada.texto, pedido.origem);
        Registrar(QStringLiteral("%1 %2 (%3)").arg(a.operacao, a.desfecho, pedido.origem));
        // The answer repeats the namespace of the incoming getUser element, so the client finds
        // its own namespace in the response.
        return {200, kTipoXml, RespostaGetUser(chamada.namespaceUri, a.resposta)};
    } catch (const std::exception &e) {
        const FalhaHttp f = FalhaDaExcecao(e);
        Registrar(QStringLiteral("getUser %1 (%2): %3")
                      .arg(f.status < 500 ? u"recusado" : u"falhou", pedido.origem, f.detalhe));
        return falhaSoap(f.status < 500 ? QStringLiteral("Client") : QStringLiteral("Server"), f.texto);
    }
}

RespostaHttp atenderAtivacao(ServicoUsuario &servico, const PedidoHttp &pedido)
{
    try {
        const ResultadoAtivacao r = servico.ativarPorCodigo(pedido.parametro("codigo"));
        // Indexed by the result's integer value, so these four names must follow
        // ResultadoAtivacao's order and count.
        static const char *nomes[] = {"conta ativada", "link expirado", "link já usado", "link desconhecido"};
        Registrar(QStringLiteral("ATIVAR %1 (%2)").arg(QString::fromUtf8(nomes[int(r)]), pedido.origem));
        return pagina(PaginaAtivacao(r));
    } catch (const std::exception &e) {
        // Any exception here becomes a generic 500 page; the exception text reaches only the log.
        Registrar(QStringLiteral("ATIVAR falhou (%1): %2").arg(pedido.origem, QString::fromUtf8(e.what())));
        return pagina(PaginaSimples(500, QStringLiteral("Falha no servidor"),
                                    QStringLiteral("A conta não pôde ser ativada agora. Tente de novo mais tarde.")));
    }
}

// Answered without an account, so that a load balancer can ask; says nothing but
// whether this instance reaches its store.
Rota rotaSaude(Armazem &armazem)
{
    // The lambda holds armazem by reference, so the store must outlive every port built with this
    // route. A store that answers gives 200 {"ok":true}; otherwise the failure is logged and the
    // reply is 503 {"ok":false}.
    return {"GET", CaminhoSaude().toUtf8(), false, true, CorpoRota::Memoria, {}, [&armazem](PedidoHttp &) {
                const bool ok = armazem.responde();
                if (!ok)
                    Registrar(QStringLiteral("saúde: o armazém não responde"));
                return RespostaHttp{ok ? 200 : 503, kTipoJson, ok ? "{\"ok\":true}" : "{\"ok\":false}"};
            }};
}

// Who asks on the data and event ports: an account or the session it was given.
Autenticacao autenticar(ControleAcesso &acesso, const char *porta, const PedidoHttp &pedido)
{
    // The raw Authorization header and the client's address go to verificar. Its registro text,
    // when present, is logged under the port's name.
    const Acesso a = acesso.verificar(QString::fromUtf8(pedido.cabecalho("Authorization")), pedido.origem);
    if (!a.registro.isEmpty())
        Registrar(QStringLiteral("%1: %2 (%3)").arg(QLatin1String(porta), a.registro, pedido.origem));
    Autenticacao resultado;
    // Only 200 admits the request. A fresh session token, if one was issued, travels back in the
    // kCabecalhoSessao header so the client can skip the password next time.
    if (a.status == 200) {
        resultado.usuario = a.usuario;
        if (!a.tokenNovo.isEmpty())
            resultado.cabecalhos.append({kCabecalhoSessao, a.tokenNovo.toUtf8()});
        return resultado;
    }
    // Any other status refuses the request with a JSON error. 401 adds a Basic challenge, and 429
    // asks the client to wait 60 seconds.
    RespostaHttp recusa = recusaJson(a.status, a.texto);
    if (a.status == 401)
        recusa.acrescentarCabecalho("WWW-Authenticate", "Basic realm=\"plandora\"");
    if (a.status == 429)
        recusa.acrescentarCabecalho("Retry-After", "60");
    resultado.recusa = recusa;
    return resultado;
}

DescricaoPorta portaUsuarios(ServicoUsuario &servico, Armazem &armazem, const OpcoesHttp &opcoes)
{
    DescricaoPorta p;
    p.nome = QStringLiteral("usuários");
    p.numero = opcoes.porta;
    p.limiteCorpo = opcoes.limitePedido;
    p.recusa = recusaUsuarios;
    p.textoNaoExiste = QStringLiteral("Este endereço não existe neste servidor.");
    p.textoGrandeDemais = QStringLiteral("Pedido grande demais (limite de %1 bytes).").arg(opcoes.limitePedido);
    p.textoFalhaInterna = QStringLiteral("Falha interna do servidor.");
    const QByteArray endpoint = CaminhoEndpoint().toUtf8();
    // The WSDL is built once, from urlPublica followed by the endpoint path. Every request then
    // gets the same bytes, so a change to urlPublica needs a new port description.
    const QByteArray wsdl = DocumentoWsdl(opcoes.urlPublica + CaminhoEndpoint());
    const auto enviarWsdl = [wsdl](const PedidoHttp &pedido) {
        Registrar(QStringLiteral("WSDL enviado (%1)").arg(pedido.origem));
        return RespostaHttp{200, kTipoXml, wsdl};
    };
    const auto rota = [](QByteArray metodo, QByteArray caminho, std::function<RespostaHttp(PedidoHttp &)> f) {
        return Rota{std::move(metodo), std::move(caminho), false, false, CorpoRota::Memoria, {}, std::move(f)};
    };
    // A GET on the endpoint returns the WSDL only with a wsdl or WSDL query parameter; without one
    // it gets a 405 page. POST carries the SOAP calls.
    p.rotas = {
        rota("POST", endpoint, [&servico](PedidoHttp &pedido) { return atenderSoap(servico, pedido); }),
        rota("GET", endpoint,
             [enviarWsdl](PedidoHttp &pedido) {
                 if (pedido.temParametro("wsdl") || pedido.temParametro("WSDL"))
                     return enviarWsdl(pedido);
                 return pagina(PaginaSimples(405, QStringLiteral("Serviço de usuários"),
                                             QStringLiteral("Este endereço recebe chamadas SOAP por POST.")));
             }),
        rota("GET", CaminhoWsdl().toUtf8(), enviarWsdl),
        rota("GET", ServicoUsuario::caminhoAtivacao().toUtf8(),
             [&servico](PedidoHttp &pedido) { return atenderAtivacao(servico, pedido); }),
        rotaSaude(armazem),
    };
    return p;
}

// A sign-in with the password (HTTP Basic) hashes it; a session is a lookup.
bool verificaSenha(const PedidoHttp &pedido)
{
    // The header is trimmed and lowercased, so "Basic" and "BASIC" with leading blanks all match.
    // A missing header or any other scheme does not count as a password sign-in.
    return pedido.cabecalho("Authorization").trimmed().toLower().startsWith("basic");
}

// A port of JSON answers for signed-in users: nome is "dados" or "eventos".
DescricaoPorta portaComConta(const char *nome, int numero, ControleAcesso &acesso)
{
    DescricaoPorta p;
    p.nome = QLatin1String(nome);
    p.numero = numero;
    p.recusa = recusaJson;
    p.textoNaoExiste = QStringLiteral("Este endereço não existe no servidor de %1.").arg(p.nome);
    p.textoFalhaInterna = QStringLiteral("Falha interna do servidor de %1.").arg(p.nome);
    // Both captures must outlive the port: acesso by reference, and nome as a raw pointer. The
    // callers pass string literals.
    p.autenticar = [&acesso, nome](const PedidoHttp &pedido) { return autenticar(acesso, nome, pedido); };
    p.autenticacaoCara = verificaSenha;
    return p;
}

DescricaoPorta portaDados(ServicoDados &dados, ControleAcesso &acesso, Armazem &armazem, const OpcoesHttp &opcoes)
{
    DescricaoPorta p = portaComConta("dados", opcoes.portaDados, acesso);
    p.limiteCorpo = opcoes.limitePedidoDados;
    p.trabalhadores = 8;
    p.textoGrandeDemais = QStringLiteral("Pedido grande demais (limite de %1 bytes).").arg(opcoes.limitePedidoDados);
    // Each route is a POST to CaminhoDados() plus nome, for example "/consulta". It calls the
    // given ServicoDados member with the raw body and the user set by authentication, and sends
    // that result as JSON.
    const auto rota = [&dados](const char *nome,
                               RespostaDados (ServicoDados::*operacao)(const QByteArray &, const Usuario &)) {
        return Rota{"POST", (CaminhoDados() + QLatin1String(nome)).toUtf8(), false, false, CorpoRota::Memoria, {},
                    [&dados, operacao](PedidoHttp &pedido) {
                        return json((dados.*operacao)(pedido.corpo, pedido.usuario));
                    }};
    };
    p.rotas = {rota("/consulta", &ServicoDados::consulta), rota("/aplicar", &ServicoDados::aplicar),
               rotaSaude(armazem)};
    return p;
}

// A sent file travels as the raw body, or in base64 inside a JSON one: a third larger,
// plus the other parameters.
qint64 limiteCorpoJson(const OpcoesHttp &opcoes) { return (opcoes.limiteUpload + 2) / 3 * 4 + 64 * 1024; }

bool corpoBinario(const PedidoHttp &pedido)
{
    return pedido.cabecalho("Content-Type").trimmed().toLower().startsWith("application/octet-stream");
}

RespostaHttp atenderEvento(ServicoEventos &eventos, PedidoHttp &pedido)
{
    // The event name is the path after "/eventos/"; mid skips the prefix and its slash.
    // "/eventos/Abc" yields "Abc", while an empty name or one with a digit or another slash gets
    // 404.
    static const QRegularExpression nomeEvento(QStringLiteral("^[A-Za-z]+$"));
    const QString evento = QString::fromUtf8(pedido.caminho.mid(CaminhoEventos().size() + 1));
    if (!nomeEvento.match(evento).hasMatch()) {
        Registrar(QStringLiteral("eventos: HTTP 404 (%1)").arg(pedido.origem));
        return recusaJson(404, QStringLiteral("Este endereço não existe no servidor de eventos."));
    }
    PedidoEvento p;
    p.corpoBinario = corpoBinario(pedido);
    // A raw body is the sent file even when empty; an empty JSON body is no body.
    if (pedido.arquivoCorpo && (p.corpoBinario || pedido.arquivoCorpo->size() > 0))
        p.arquivoCorpo = pedido.arquivoCorpo->fileName();
    p.consulta = pedido.consulta;
    // A plain substring test, so the Accept header may list other types as well; the match is
    // case-sensitive.
    p.respostaBinaria = pedido.cabecalho("Accept").contains("application/octet-stream");
    p.usuario = pedido.usuario;
    p.origem = pedido.origem;
    const RespostaEvento resposta = eventos.atender(evento, p);
    // Without a file, the service's JSON result is the whole answer.
    if (!resposta.arquivo)
        return json(resposta.dados);
    // The file goes from disk as the client takes it.
    RespostaHttp r{200, resposta.tipoArquivo, {}};
    r.arquivo = resposta.arquivo;
    return r;
}

DescricaoPorta portaEventos(ServicoEventos &eventos, ControleAcesso &acesso, Armazem &armazem,
                            const OpcoesHttp &opcoes)
{
    DescricaoPorta p = portaComConta("eventos", opcoes.portaEventos, acesso);
    // The port-wide cap is the larger of the two body limits. With a 256 MiB upload limit, the
    // JSON limit is (268435456 + 2) / 3 * 4 + 65536 = 357979480 bytes, and that becomes the cap.
    p.limiteCorpo = std::max(limiteCorpoJson(opcoes), opcoes.limiteUpload);
    p.textoGrandeDemais = QStringLiteral("Arquivo grande demais (limite de %1 bytes).").arg(opcoes.limiteUpload);
    Rota eventosRota{"POST", (CaminhoEventos() + QLatin1Char('/')).toUtf8(), true, false, CorpoRota::Arquivo,
                     [opcoes](const PedidoHttp &pedido) {
                         // Each request is then held to the limit for its own Content-Type. A raw
                         // octet-stream body gets limiteUpload and anything else the base64 JSON
                         // limit. opcoes is captured by value, so the lambda does not depend on
                         // the caller's struct.
                         return corpoBinario(pedido) ? opcoes.limiteUpload : limiteCorpoJson(opcoes);
                     },
                     [&eventos](PedidoHttp &pedido) { return atenderEvento(eventos, pedido); }};
    p.rotas = {eventosRota, rotaSaude(armazem)};
    return p;
}

} // namespace

QString CaminhoEventos() { return QStringLiteral("/eventos"); }

QString CaminhoDados() { return QLatin1Char('/') + QLatin1String(kPoolerDados); }

QString CaminhoSaude() { return QStringLiteral("/saude"); }

QString CaminhoEndpoint() { return QStringLiteral("/vorazuru/multi/plandora/serverUsuario.php"); }
QString CaminhoWsdl() { return QStringLiteral("/vorazuru/multi/plandora/serviceUsuario.wsdl"); }

int Servir(ServicoUsuario &servico, ServicoDados &dados, ServicoEventos &eventos, ControleAcesso &acesso,
           Armazem &armazem, const OpcoesHttp &opcoes, const std::function<void()> &aoIniciar)
{
    PoliticaConexoes politica;
    politica.porEndereco = opcoes.conexoesPorEndereco;
    politica.proxiesConfiaveis = opcoes.proxiesConfiaveis;
    // hardware_concurrency may return 0, so the queue gets at least 2 workers. One queue serves
    // both ports, so password hashing on either draws from the same workers.
    const auto senhas = std::make_shared<FilaTrabalho>(int(std::max(2U, std::thread::hardware_concurrency())), 512);
    DescricaoPorta dadosPorta = portaDados(dados, acesso, armazem, opcoes);
    DescricaoPorta eventosPorta = portaEventos(eventos, acesso, armazem, opcoes);
    dadosPorta.filaAutenticacaoCara = eventosPorta.filaAutenticacaoCara = senhas;
    std::vector<std::unique_ptr<PortaHttp>> portas;
    portas.push_back(std::make_unique<PortaHttp>(portaUsuarios(servico, armazem, opcoes), politica));
    portas.push_back(std::make_unique<PortaHttp>(std::move(dadosPorta), politica));
    portas.push_back(std::make_unique<PortaHttp>(std::move(eventosPorta), politica));
    // The web port is told TLS is on exactly when a certificate file is set, matching what
    // ExecutarPortas receives.
    if (opcoes.web)
        portas.push_back(std::make_unique<PortaHttp>(
            DescricaoPortaWeb(*opcoes.web, opcoes.portaWeb, !opcoes.certificado.isEmpty(), rotaSaude(armazem)),
            politica));
    OpcoesExecucao execucao;
    execucao.endereco = QHostAddress(opcoes.endereco);
    execucao.certificado = opcoes.certificado;
    execucao.chave = opcoes.chave;
    // Its return value is the process exit status that Servir passes on.
    return ExecutarPortas(portas, execucao, aoIniciar);
}
