#pragma once
// Client of the remote user service. It has one SOAP operation, getUser, that takes one
// text and answers one text; sign-in, sign-up, the activation e-mail and the run log all
// travel through it as the "|"-separated messages of mensagens_usuario.h.

#include "servicos/erro_servico.h"

#include <QString>
#include <memory>

// The service's remote interface.
class UserFacadePortType {
public:
    virtual ~UserFacadePortType() = default;
    // Sends dadosEnviados and returns the reply. Throws ErroServico when the call fails:
    // a SOAP fault carries its faultstring, a transport failure names the address.
    virtual QString getUser(const QString &dadosEnviados) = 0;
};

// The endpoint: PLANDORA_USUARIO_URL, else the service on this machine.
QString EnderecoServicoUsuario();
// The server's web page, where a forgotten password is replaced: PLANDORA_WEB_URL, else the
// user service's host on port 8138.
QString EnderecoPaginaWeb();
// The WSDL document that sits beside an endpoint.
QString EnderecoWsdlUsuario(const QString &endpoint);
// How long one call may take, in milliseconds: PLANDORA_TIMEOUT seconds, else 30 s.
int TempoLimiteChamadaMs();

// A fresh proxy for one call. Without usarWsdl it calls endereco (empty: the endpoint
// above) directly. With it, endereco (empty: the WSDL document beside the endpoint) is
// read first and the endpoint it names for ServiceService / UserFacadePortType is used.
std::unique_ptr<UserFacadePortType> ObterServicoUsuario(bool usarWsdl = false, const QString &endereco = {});
