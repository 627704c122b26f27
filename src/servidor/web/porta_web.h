#pragma once
// The web page's port: the page's service behind the server's HTTP layer. The page decides
// from the head alone whether a request may send its body; the layer asks it before reading
// any byte of one, as it asks the other ports who is calling.

#include "servidor/http/porta_http.h"
#include "servidor/web/servico_web.h"

// saude: the route a load balancer asks, shared with the other ports.
DescricaoPorta DescricaoPortaWeb(ServicoWeb &web, int numero, bool tls, Rota saude);
