#pragma once
// The HTTP side of the server: the user service (the SOAP endpoint, its WSDL and the
// activation link), the data service (the template table) and the events (files), each
// on its own port, the last two only for a signed-in user; every port also answers
// GET /saude for a load balancer.

#include "servidor/acesso.h"
#include "servidor/servico_dados.h"
#include "servidor/servico_eventos.h"
#include "servidor/servico_usuario.h"
#include "servidor/http/origem_cliente.h"

#include <QString>
#include <functional>

class ServicoWeb;

struct OpcoesHttp {
    QString endereco = QStringLiteral("127.0.0.1");
    int porta = 8137;
    QString urlPublica; // scheme://host:port as the users reach this server
    qsizetype limitePedido = 64 * 1024;
    int portaDados = 8135;
    // A template's layout text may be tens of megabytes once escaped in JSON.
    qsizetype limitePedidoDados = 128 * 1024 * 1024;
    QString certificado, chave; // PEM files: every port over TLS when set
    int portaEventos = 8136;
    qint64 limiteUpload = 256LL * 1024 * 1024; // bytes of one sent file
    int conexoesPorEndereco = 64;              // per port; 0: no cap
    ProxiesConfiaveis proxiesConfiaveis;       // whose X-Forwarded-For names the client
    int portaWeb = 8138;
    ServicoWeb *web = nullptr; // the web page; none when null
};

QString CaminhoEndpoint(); // path of the SOAP endpoint
QString CaminhoWsdl();

QString CaminhoDados();   // start of the data service's paths
QString CaminhoEventos(); // start of the event service's paths
QString CaminhoSaude();   // the health check, on every port

// Binds the three ports, calls `aoIniciar` (once they answer) and serves until SIGINT or
// SIGTERM; then stops accepting, lets the requests under way finish for at most 10
// seconds and closes the rest. Returns the process exit status.
int Servir(ServicoUsuario &servico, ServicoDados &dados, ServicoEventos &eventos, ControleAcesso &acesso,
           Armazem &armazem, const OpcoesHttp &opcoes, const std::function<void()> &aoIniciar);
