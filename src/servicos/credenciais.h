#pragma once
// The shared user name and password of the data and event servers: ten lower-case letters
// each, the same pair on the clients and on the server.

#include <QString>

struct CredenciaisServidor {
    QString usuario;
    QString senha;
    QString erro; // non-empty: an environment value is not ten lower-case letters
};

// From PLANDORA_SERVIDOR_USUARIO and PLANDORA_SERVIDOR_SENHA, else the defaults.
CredenciaisServidor LerCredenciaisServidor();
