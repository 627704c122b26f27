#pragma once
// The account plandora-lote signs in with: PLANDORA_EMAIL and PLANDORA_SENHA, else asked
// on the terminal (the password without echo). Never a password on the command line,
// where every user of the machine can read it.

#include "servicos/sessao_servidor.h"

#include <QString>
#include <optional>

struct ContaDigitada {
    QString email;
    QString senha; // as typed
};

// emailDado: an e-mail given on the command line (taken before PLANDORA_EMAIL). None when
// neither the environment nor a terminal gives one (why is on standard error).
std::optional<ContaDigitada> LerContaDoLote(const QString &emailDado = {});

// The data and event clients ask for the account the first time they need it.
void InstalarContaDoLote();
