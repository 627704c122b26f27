#pragma once
// What the web page needs to know of the server it runs in.

#include "servidor/correio.h"

#include <QString>

struct ConfiguracaoWeb {
    QString urlWeb;                   // scheme://host:port where users open the page (reset links)
    ConfiguracaoCorreio correio;
    qint64 validadeRedefinicao = 3600; // seconds a password-reset link stays valid
    int limiteEnviosPorHora = 5;       // mails to one account per hour, activation ones included
    qint64 limiteUpload = 256LL * 1024 * 1024;
    qint64 validadeSessao = 8 * 3600;
    int tempoLimite = 30;              // seconds a connection may stay silent during a request
};
