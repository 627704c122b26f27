#pragma once
// The page's session: the token of a session of the server's store, in an HttpOnly cookie,
// and the anti-forgery token that every state-changing request repeats in a header. The
// latter is derived from the session's token, so it needs no storage of its own and a page
// of another site, which cannot read the cookie, cannot make it.

#include "servidor/armazem.h"
#include "servidor/web/pedido_web.h"

#include <optional>

struct SessaoWeb {
    Usuario usuario;
    QString token;
    QString csrf;
};

inline constexpr const char *kCookieSessao = "plandora_sessao";
inline constexpr const char *kCabecalhoCsrf = "X-CSRF-Token";

// The cookie's value in the request, if any (not yet checked against the store).
QString TokenDoCookie(const PedidoWeb &pedido);
QString CsrfDaSessao(const QString &token);
// True when the request carries the anti-forgery token of that session.
bool CsrfConfere(const PedidoWeb &pedido, const QString &token);

// Set-Cookie values that open and end the session.
QByteArray CookieAbrir(const QString &token, bool tls);
QByteArray CookieEncerrar(bool tls);
