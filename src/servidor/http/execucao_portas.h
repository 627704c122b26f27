#pragma once
// Serving a set of ports until a signal, and stopping them cleanly: no new connections,
// the requests under way finish within a deadline, the rest are closed.

#include "servidor/http/porta_http.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct OpcoesExecucao {
    QHostAddress endereco;
    QString certificado, chave; // PEM files; empty: plain HTTP
    std::chrono::seconds prazoParada{10};
};

// Blocks SIGINT and SIGTERM, makes room for many connections, prepares the temporary
// folder, opens every port, calls aoIniciar and serves until one of those signals comes.
// Returns the process exit status (0 after a clean stop).
int ExecutarPortas(std::vector<std::unique_ptr<PortaHttp>> &portas, const OpcoesExecucao &opcoes,
                   const std::function<void()> &aoIniciar);
