/*
 * Serves the page directly on a cpp-httplib server, without the shared HTTP layer. GET requests
 * are admitted and answered at once. POST requests are admitted from their head, then their body
 * is read under the admitted limit into memory or a temporary file, and only then passed to
 * ServicoWeb::atender. A response body that is a file is streamed in chunks from disk.
 */
#include "servidor/web/web_httplib.h"

#include <QTemporaryFile>
#include <httplib.h>

namespace {

// The body fields stay empty here; lerCorpo fills them after admission.
PedidoWeb pedidoDe(const httplib::Request &req, bool tls)
{
    PedidoWeb p;
    p.metodo = QByteArray::fromStdString(req.method);
    p.caminho = QByteArray::fromStdString(req.path);
    for (const auto &[nome, valor] : req.params)
        p.consulta.append({QString::fromStdString(nome), QString::fromStdString(valor)});
    for (const auto &[nome, valor] : req.headers)
        p.cabecalhos.append({QByteArray::fromStdString(nome), QByteArray::fromStdString(valor)});
    p.origem = QString::fromStdString(req.remote_addr);
    p.tls = tls;
    return p;
}

// The content provider captures the shared_ptr, so the file stays open for as long as the library
// streams from it. Each call reads at most 256 KiB at the requested offset. A failed seek or an
// empty read returns false, which ends the response.
void responder(httplib::Response &res, const RespostaWeb &r)
{
    res.status = r.status;
    for (const auto &[nome, valor] : r.cabecalhos)
        res.set_header(nome.toStdString(), valor.toStdString());
    if (!r.arquivo)
        return res.set_content(r.corpo.constData(), size_t(r.corpo.size()), r.tipo.toStdString());
    const auto arquivo = r.arquivo;
    res.set_content_provider(size_t(arquivo->size()), r.tipo.toStdString(),
                             [arquivo](size_t inicio, size_t tamanho, httplib::DataSink &destino) {
                                 const QByteArray parte =
                                     arquivo->seek(qint64(inicio))
                                         ? arquivo->read(qint64(std::min<size_t>(tamanho, 256 * 1024)))
                                         : QByteArray();
                                 return !parte.isEmpty() && destino.write(parte.constData(), size_t(parte.size()));
                             });
}

// Reads the body, within its limit, into memory or a file; false when it was too large or cut.
bool lerCorpo(const httplib::ContentReader &leitor, const Admissao &a, PedidoWeb &p,
              QTemporaryFile &arquivo, bool &grande)
{
    // lidos counts every byte received, across all chunks. With a limit of 65536, chunks of 40000
    // and then 30000 bring it to 70000, so grande is set and reading stops. The file is opened
    // before reading, so its name is set even when the body turns out empty.
    qint64 lidos = 0;
    if (a.corpoEmArquivo) {
        if (!arquivo.open())
            return false;
        p.arquivoCorpo = arquivo.fileName();
    }
    const bool ok = leitor([&](const char *dados, size_t tamanho) {
        lidos += qint64(tamanho);
        grande = lidos > a.limiteCorpo;
        if (grande)
            return false;
        if (a.corpoEmArquivo)
            return arquivo.write(dados, qint64(tamanho)) == qint64(tamanho);
        p.corpo.append(dados, qsizetype(tamanho));
        return true;
    });
    // The flush makes every written byte visible to the service, which opens the upload by name.
    return ok && (!a.corpoEmArquivo || arquivo.flush());
}

} // namespace

void MontarWeb(httplib::Server &srv, ServicoWeb &web, bool tls)
{
    // A GET carries no body, so an admitted request goes straight to atender.
    srv.Get("/.*", [&web, tls](const httplib::Request &req, httplib::Response &res) {
        const PedidoWeb p = pedidoDe(req, tls);
        const Admissao a = web.admitir(p);
        responder(res, a.aceita ? web.atender(p) : a.recusa);
    });
    srv.Post("/.*", [&web, tls](const httplib::Request &req, httplib::Response &res,
                                const httplib::ContentReader &leitor) {
        PedidoWeb p = pedidoDe(req, tls);
        const Admissao a = web.admitir(p);
        // A declared Content-Length above the limit is refused before a single byte is read. A
        // missing or non-numeric header leaves only the counted limit in lerCorpo.
        bool numero = false;
        const qint64 declarado = QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong(&numero);
        bool grande = numero && declarado > a.limiteCorpo;
        // The temporary file lives until the handler returns, after atender has read it.
        // QTemporaryFile then removes it.
        QTemporaryFile arquivo;
        // Short-circuiting means lerCorpo runs only for an admitted request whose declared size
        // fits.
        if (!a.aceita || grande || !lerCorpo(leitor, a, p, arquivo, grande)) {
            // The body was left unread, or cut: the connection cannot carry another request.
            res.set_header("Connection", "close");
            return responder(res, !a.aceita ? a.recusa
                                  : grande  ? web.corpoGrandeDemais(a.limiteCorpo)
                                            : web.corpoInterrompido());
        }
        responder(res, web.atender(p));
    });
}
