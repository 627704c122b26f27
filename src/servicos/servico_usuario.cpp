/*
 * Resolves the user-service endpoint from environment variables or defaults, optionally through
 * its WSDL document, and returns a proxy that sends each getUser call as one SOAP POST. The proxy
 * keeps only the endpoint. Each call builds the envelope and runs ExecutarPedidoHttp, then turns
 * transport failures, faults, HTTP errors and non-SOAP bodies into ErroServico.
 */
#include "servicos/servico_usuario.h"

#include "servicos/chamada_http.h"
#include "servicos/envelope_soap.h"

#include <QUrl>
#include <algorithm>

namespace {

const QString kDescricao = QStringLiteral("serviço de usuários");

class ProxyUsuarioSoap : public UserFacadePortType {
public:
    explicit ProxyUsuarioSoap(QString endpoint) : endpoint_(std::move(endpoint)) {}

    QString getUser(const QString &dadosEnviados) override
    {
        // The interface's namespace is the endpoint itself, character for character.
        PedidoHttp pedido;
        pedido.url = QUrl(endpoint_);
        pedido.metodoPost = true;
        pedido.corpo = MontarEnvelopeGetUser(endpoint_, dadosEnviados);
        pedido.cabecalhos = {{"Content-Type", "text/xml; charset=utf-8"},
                             {"SOAPAction", '"' + endpoint_.toUtf8() + "#getUser\""}};
        pedido.tempoLimiteMs = TempoLimiteChamadaMs();
        pedido.descricao = kDescricao;
        const RespostaHttp resposta = ExecutarPedidoHttp(pedido);
        if (!resposta.falha.isEmpty())
            throw ErroServico(resposta.falha);
        // A fault comes with HTTP 500; its text says more than the status.
        const RespostaSoap soap = LerRespostaSoap(resposta.corpo);
        // An empty faultstring falls back to a generic refusal naming the endpoint.
        if (soap.tipo == RespostaSoap::Tipo::Falha)
            throw ErroServico(soap.texto.isEmpty()
                                  ? QStringLiteral("O %1 em %2 recusou o pedido.").arg(kDescricao, endpoint_)
                                  : soap.texto);
        if (resposta.status >= 300)
            throw ErroServico(QStringLiteral("O %1 em %2 respondeu com o erro HTTP %3.")
                                  .arg(kDescricao, endpoint_, QString::number(resposta.status)));
        // Reached only with a status below 300, so a 2xx body that is not SOAP is reported as
        // such.
        if (soap.tipo == RespostaSoap::Tipo::Invalida)
            throw ErroServico(
                QStringLiteral("O %1 em %2 enviou uma resposta que não é SOAP.").arg(kDescricao, endpoint_));
        return soap.texto;
    }

private:
    QString endpoint_;
};

} // namespace

QString EnderecoServicoUsuario()
{
    const QString configurado = qEnvironmentVariable("PLANDORA_USUARIO_URL");
    return configurado.isEmpty() ? QStringLiteral("http://localhost:8137/vorazuru/multi/plandora/serverUsuario.php")
                                 : configurado;
}

QString EnderecoPaginaWeb()
{
    const QString configurado = qEnvironmentVariable("PLANDORA_WEB_URL");
    if (!configurado.isEmpty())
        return configurado;
    // Scheme and host come from the user service's address; the port, path and query are replaced.
    QUrl url(EnderecoServicoUsuario());
    url.setPort(8138);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QString());
    return url.toString();
}

QString EnderecoWsdlUsuario(const QString &endpoint)
{
    QUrl url(endpoint);
    // Scheme, host and port come from the endpoint. The path is fixed, so an endpoint with any
    // other path still maps to the same document path.
    url.setPath(QStringLiteral("/vorazuru/multi/plandora/serviceUsuario.wsdl"));
    url.setQuery(QString());
    return url.toString();
}

int TempoLimiteChamadaMs()
{
    bool ok = false;
    const double segundos = qEnvironmentVariable("PLANDORA_TIMEOUT").toDouble(&ok);
    // Unset, non-numeric, zero, negative, NaN or more than a day falls back to 30 s. A value of
    // "0.0004" gives 0 ms, which is raised to 1.
    if (!ok || !(segundos > 0) || segundos > 24 * 3600)
        return 30000;
    return std::max(1, int(segundos * 1000));
}

std::unique_ptr<UserFacadePortType> ObterServicoUsuario(bool usarWsdl, const QString &endereco)
{
    if (!usarWsdl)
        return std::make_unique<ProxyUsuarioSoap>(endereco.isEmpty() ? EnderecoServicoUsuario() : endereco);
    PedidoHttp pedido;
    pedido.url = QUrl(endereco.isEmpty() ? EnderecoWsdlUsuario(EnderecoServicoUsuario()) : endereco);
    pedido.tempoLimiteMs = TempoLimiteChamadaMs();
    pedido.descricao = QStringLiteral("documento WSDL do serviço de usuários");
    const RespostaHttp resposta = ExecutarPedidoHttp(pedido);
    if (!resposta.falha.isEmpty())
        throw ErroServico(resposta.falha);
    // A status of 300 or more skips the parse and ends in the same error as a document that names
    // no such service and port.
    const QString endpoint = resposta.status < 300 ? EnderecoNoWsdl(resposta.corpo, QStringLiteral("ServiceService"),
                                                                    QStringLiteral("UserFacadePortType"))
                                                   : QString();
    if (endpoint.isEmpty())
        throw ErroServico(
            QStringLiteral("O documento WSDL em %1 não descreve o serviço de usuários.").arg(pedido.url.toString()));
    return std::make_unique<ProxyUsuarioSoap>(endpoint);
}
