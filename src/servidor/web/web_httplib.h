#pragma once
// Serves the web page on a listener of the HTTP library.

#include "servidor/web/servico_web.h"

namespace httplib {
class Server;
}

void MontarWeb(httplib::Server &srv, ServicoWeb &web, bool tls);
