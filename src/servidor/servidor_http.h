#pragma once
// The HTTP side of the user service: the SOAP endpoint, its WSDL and the activation link,
// with size limits and time-outs on every connection.

#include "servico_usuario.h"

#include <QString>

struct OpcoesHttp {
    QString endereco = QStringLiteral("127.0.0.1");
    int porta = 8137;
    QString urlPublica;         // scheme://host:port as the users reach this server
    qsizetype limitePedido = 64 * 1024;
};

QString CaminhoEndpoint();      // path of the SOAP endpoint
QString CaminhoWsdl();

// Binds, calls `aoIniciar` (once the port answers) and serves until SIGINT or SIGTERM.
// Returns the process exit status.
int ServirUsuarios(ServicoUsuario &servico, const OpcoesHttp &opcoes,
                   const std::function<void()> &aoIniciar);
