/*
 * Adapts the page's service to the server's shared HTTP layer, which knows only PedidoHttp and
 * RespostaHttp. Each request is copied into a PedidoWeb, handed to ServicoWeb, and the RespostaWeb
 * it returns is copied back. The layer asks ServicoWeb::admitir through the port's autenticar hook
 * before it reads a body, and calls ServicoWeb::atender once the body has been taken. The lambdas
 * keep a reference to the service, so the ServicoWeb must outlive the returned DescricaoPorta.
 */
#include "servidor/web/porta_web.h"

#include "servidor/web/resposta_web.h"

namespace {

// A body that went to disk crosses only as its file name, so the open temporary file stays with
// the PedidoHttp that owns it.
PedidoWeb pedidoWeb(const PedidoHttp &p, bool tls)
{
    PedidoWeb w;
    w.metodo = p.metodo;
    w.caminho = p.caminho;
    w.consulta = p.consulta;
    w.cabecalhos = p.cabecalhos;
    w.origem = p.origem;
    w.tls = tls;
    w.corpo = p.corpo;
    if (p.arquivoCorpo)
        w.arquivoCorpo = p.arquivoCorpo->fileName();
    return w;
}

// The status, content type and body go through the constructor; the headers and any file to stream
// are set afterwards.
RespostaHttp respostaHttp(const RespostaWeb &w)
{
    RespostaHttp r{w.status, w.tipo, w.corpo};
    r.cabecalhos = w.cabecalhos;
    r.arquivo = w.arquivo;
    return r;
}

// The body limit is fixed per route and does not depend on the request that arrives.
Rota rota(QByteArray metodo, QByteArray caminho, bool prefixo, CorpoRota corpo, qint64 limite,
          std::function<RespostaHttp(PedidoHttp &)> atender)
{
    return {std::move(metodo), std::move(caminho), prefixo, false, corpo,
            [limite](const PedidoHttp &) { return limite; }, std::move(atender)};
}

} // namespace

DescricaoPorta DescricaoPortaWeb(ServicoWeb &web, int numero, bool tls, Rota saude)
{
    DescricaoPorta p;
    p.nome = QStringLiteral("web");
    p.numero = numero;
    p.trabalhadores = 4;
    p.limiteCorpo = web.configuracao().limiteUpload;
    // A 413 gets the service's own message, which states the configured upload limit in MB. Every
    // other refusal gets the generic JSON error, with the page's security headers.
    p.recusa = [&web](int status, const QString &texto) {
        if (status == 413)
            return respostaHttp(web.corpoGrandeDemais(web.configuracao().limiteUpload));
        RespostaWeb r = RespostaErro(status, texto);
        ProtegerResposta(r);
        return respostaHttp(r);
    };
    p.textoNaoExiste = QStringLiteral("Este endereço não existe.");
    p.textoFalhaInterna = QStringLiteral("Falha interna do servidor; tente de novo mais tarde.");
    // The page's own check: a session and its anti-forgery token where the request changes
    // something, and a body of the kind and size this path takes.
    p.autenticar = [&web, tls](const PedidoHttp &pedido) {
        Autenticacao a;
        // A refused admission fills only the recusa; an accepted one leaves Autenticacao default,
        // and the route then runs.
        const Admissao admissao = web.admitir(pedidoWeb(pedido, tls));
        if (!admissao.aceita)
            a.recusa = respostaHttp(admissao.recusa);
        return a;
    };
    const auto atender = [&web, tls](PedidoHttp &pedido) { return respostaHttp(web.atender(pedidoWeb(pedido, tls))); };
    // The limits match what the page admits for each path; the page refused the rest already.
    const qint64 limiteJson = 64 * 1024;
    // limiteJson is the same 64 KiB that the service admits for JSON posts. GET and HEAD take no
    // body at all.
    p.rotas = {
        saude,
        rota("POST", "/api/enviar", false, CorpoRota::Arquivo, web.configuracao().limiteUpload, atender),
        rota("POST", "/", true, CorpoRota::Memoria, limiteJson, atender),
        rota("GET", "/", true, CorpoRota::Memoria, 0, atender),
        rota("HEAD", "/", true, CorpoRota::Memoria, 0, atender),
    };
    return p;
}
