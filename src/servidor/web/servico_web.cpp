/*
 * Gates and answers every request of the web page. admitir decides from the method, path, content
 * type, session and anti-forgery token whether a body may follow, and how large it may be. atender
 * then routes the full request through rotear, which serves compiled-in files for non-API GETs and
 * hands /api/ paths to contas_ or arquivos_. rotear turns any exception into a 500 answer. Every
 * answer leaving admitir, atender or the two body-failure helpers carries the ProtegerResposta
 * headers.
 */
#include "servidor/web/servico_web.h"

#include "nucleo/erro.h"
#include "servidor/registro.h"
#include "servidor/web/resposta_web.h"

#include <QFile>

namespace {

// The body limit for every JSON post: 65536 bytes.
constexpr qint64 kLimiteJson = 64 * 1024;

// POSTs any visitor may make: no session yet.
const QByteArrayList kPublicos = {"/api/entrar", "/api/cadastrar", "/api/reenviar", "/api/esqueci",
                                  "/api/redefinir"};
// POSTs of a signed-in user, each with the anti-forgery token.
const QByteArrayList kDaSessao = {"/api/sair", "/api/trocar", "/api/remover", "/api/enviar"};

// A prefix test, so "application/json; charset=utf-8" also passes.
bool tipoJson(const PedidoWeb &p) { return p.cabecalho("Content-Type").startsWith("application/json"); }

Admissao aceitar(qint64 limite, bool emArquivo = false) { return {true, limite, emArquivo, {}}; }

// A refusal is sent without passing through atender, so it gets the security headers here.
Admissao recusar(RespostaWeb resposta)
{
    ProtegerResposta(resposta);
    return {false, 0, false, std::move(resposta)};
}

RespostaWeb semSessao()
{
    return RespostaErro(401, QStringLiteral("Sessão encerrada ou expirada: entre de novo."));
}

} // namespace

ServicoWeb::ServicoWeb(Armazem &armazem, ControleAcesso &acesso, ServicoUsuario &usuarios, ServicoEventos &eventos,
                       ConfiguracaoWeb cfg)
    : cfg_(std::move(cfg)), contas_(armazem, acesso, usuarios, cfg_), arquivos_(armazem, eventos)
{
}

Admissao ServicoWeb::admitir(const PedidoWeb &pedido)
{
    // A limit of 0 means a GET or HEAD may carry no body.
    if (pedido.metodo == "GET" || pedido.metodo == "HEAD")
        return aceitar(0);
    if (pedido.metodo != "POST")
        return recusar(RespostaErro(405, QStringLiteral("Método não aceito.")));
    const bool envio = pedido.caminho == "/api/enviar";
    // A form of another site can post text or a form, never JSON or raw bytes without the
    // browser asking first, which this server never allows.
    if (envio ? !pedido.cabecalho("Content-Type").startsWith("application/octet-stream") : !tipoJson(pedido))
        return recusar(RespostaErro(415, QStringLiteral("Tipo de conteúdo não aceito.")));
    // Public paths skip the session check; their limits come only from kLimiteJson.
    if (kPublicos.contains(pedido.caminho))
        return aceitar(kLimiteJson);
    // An unknown POST path is refused before its body is read, so the upload limit never applies
    // to it.
    if (!kDaSessao.contains(pedido.caminho))
        return recusar(RespostaErro(404, QStringLiteral("Este endereço não existe.")));
    // A failure of the session store is answered with 503 instead of a refusal. The client then
    // learns that it may retry, not that it must sign in again.
    try {
        const auto sessao = contas_.sessao(pedido);
        if (!sessao)
            return recusar(semSessao());
        if (!CsrfConfere(pedido, sessao->token)) {
            Registrar(QStringLiteral("web: pedido sem o token anti-falsificação recusado (%1)").arg(pedido.origem));
            return recusar(RespostaErro(403, QStringLiteral("Pedido recusado: recarregue a página e tente de novo.")));
        }
    } catch (const std::exception &e) {
        Registrar(QStringLiteral("web: falha ao conferir a sessão: %1").arg(QString::fromUtf8(e.what())));
        return recusar(RespostaErro(503, QStringLiteral("O servidor não consegue conferir a sessão agora; tente de "
                                                        "novo mais tarde.")));
    }
    // Only /api/enviar gets the configured upload limit and a body written to a file; every other
    // session POST is held in memory.
    return envio ? aceitar(cfg_.limiteUpload, true) : aceitar(kLimiteJson);
}

// std::bad_alloc is caught first because it derives from std::exception and would otherwise land
// in the generic branch. Both branches give a 500.
RespostaWeb ServicoWeb::atender(const PedidoWeb &pedido)
{
    RespostaWeb r;
    try {
        r = rotear(pedido);
    } catch (const std::bad_alloc &) {
        Registrar(QStringLiteral("web: sem memória (%1)").arg(pedido.origem));
        r = RespostaErro(500, TextoSemMemoria());
    } catch (const std::exception &e) {
        Registrar(QStringLiteral("web: falha (%1): %2").arg(pedido.origem, QString::fromUtf8(e.what())));
        r = RespostaErro(500, QStringLiteral("Falha no servidor; nada foi mudado. Tente de novo mais tarde."));
    }
    ProtegerResposta(r);
    return r;
}

// The limit is shown in MB with one decimal in the locale's format. For example, 10485760 bytes is
// shown as 10.0.
RespostaWeb ServicoWeb::corpoGrandeDemais(qint64 limite) const
{
    RespostaWeb r = RespostaErro(
        413, QStringLiteral("Arquivo grande demais: o limite é de %L1 MB.").arg(double(limite) / (1024 * 1024), 0, 'f', 1));
    ProtegerResposta(r);
    return r;
}

RespostaWeb ServicoWeb::corpoInterrompido() const
{
    RespostaWeb r = RespostaErro(400, QStringLiteral("O envio foi interrompido antes do fim; nada foi gravado."));
    ProtegerResposta(r);
    return r;
}

// A POST outside /api/ is a 404. A GET or HEAD outside /api/ serves a compiled-in file. Every
// /api/ GET needs a valid session.
RespostaWeb ServicoWeb::rotear(const PedidoWeb &p)
{
    if (!p.caminho.startsWith("/api/"))
        return p.metodo == "POST" ? RespostaErro(404, QStringLiteral("Este endereço não existe.")) : recurso(p.caminho);
    if (p.metodo == "POST" && kPublicos.contains(p.caminho)) {
        const auto dados = LerObjetoJson(p.corpo);
        if (!dados)
            return RespostaErro(400, QStringLiteral("Pedido inválido."));
        if (p.caminho == "/api/entrar")
            return contas_.entrar(*dados, p);
        if (p.caminho == "/api/cadastrar")
            return contas_.cadastrar(*dados, p);
        if (p.caminho == "/api/reenviar")
            return contas_.reenviar(*dados, p);
        if (p.caminho == "/api/esqueci")
            return contas_.esqueci(*dados);
        // After the four checks above, the only public path left is /api/redefinir.
        return contas_.redefinir(*dados);
    }
    const auto sessao = contas_.sessao(p);
    if (!sessao)
        return semSessao();
    if (p.metodo == "POST") {
        // Checked again: the listener may be one that does not ask admitir first.
        if (!kDaSessao.contains(p.caminho) || !CsrfConfere(p, sessao->token))
            return RespostaErro(403, QStringLiteral("Pedido recusado: recarregue a página e tente de novo."));
        // The upload's body is a file, not JSON, and sair needs no body. So both are routed before
        // the JSON is parsed.
        if (p.caminho == "/api/enviar")
            return arquivos_.enviar(p, sessao->usuario);
        if (p.caminho == "/api/sair")
            return contas_.sair(*sessao, p);
        const auto dados = LerObjetoJson(p.corpo);
        if (!dados)
            return RespostaErro(400, QStringLiteral("Pedido inválido."));
        // The kDaSessao check above leaves only /api/trocar or /api/remover here.
        return p.caminho == "/api/trocar" ? contas_.trocar(*dados, *sessao, p) : arquivos_.remover(*dados, sessao->usuario);
    }
    if (p.caminho == "/api/sessao")
        return contas_.descrever(*sessao);
    if (p.caminho == "/api/templates")
        return arquivos_.templates();
    if (p.caminho == "/api/template")
        return arquivos_.mapeamento(p.parametro("id"));
    if (p.caminho == "/api/arquivos")
        return arquivos_.listar(sessao->usuario);
    if (p.caminho == "/api/baixar")
        return arquivos_.baixar(p.parametro("nome"), sessao->usuario);
    return RespostaErro(404, QStringLiteral("Este endereço não existe."));
}

// The path is mapped to a name under the ":/web/" resource prefix. "/" becomes index.html,
// "/favicon.ico" becomes icone.svg, and anything else loses its leading slash. For example,
// "/app.js" becomes "app.js" and is served as text/javascript. "/a/b.css" is a 404 because the
// name contains '/'. A name with an unlisted extension keeps the default JSON type.
RespostaWeb ServicoWeb::recurso(const QByteArray &caminho)
{
    static const QList<QPair<QByteArray, QByteArray>> tipos = {
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".svg", "image/svg+xml"},
    };
    // Only the names compiled into the program: a path is never looked up on disk.
    const QByteArray nome = caminho == "/" ? QByteArray("index.html") : caminho == "/favicon.ico" ? "icone.svg" : caminho.mid(1);
    QFile arquivo(QStringLiteral(":/web/") + QString::fromLatin1(nome));
    if (nome.contains('/') || nome.startsWith('.') || !arquivo.open(QIODevice::ReadOnly))
        return RespostaErro(404, QStringLiteral("Este endereço não existe."));
    RespostaWeb r;
    r.corpo = arquivo.readAll();
    for (const auto &[extensao, tipo] : tipos)
        if (nome.endsWith(extensao))
            r.tipo = tipo;
    return r;
}
