/*
 * Reads the session token from the request's cookies and derives and checks the anti-forgery token
 * from it. It also builds the Set-Cookie values that open and end a session.
 */
#include "servidor/web/sessao_web.h"

#include <QCryptographicHash>
#include <sodium.h>

QString TokenDoCookie(const PedidoWeb &pedido)
{
    // Every Cookie header is scanned, and the first pair named kCookieSessao wins. For example, in
    // "a=1; <kCookieSessao>=xyz" it returns "xyz".
    const QByteArray nome = QByteArray(kCookieSessao) + '=';
    for (const auto &[n, v] : pedido.cabecalhos) {
        if (n.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &parte : v.split(';')) {
            const QByteArray par = parte.trimmed();
            if (par.startsWith(nome))
                return QString::fromLatin1(par.mid(nome.size()));
        }
    }
    return {};
}

QString CsrfDaSessao(const QString &token)
{
    // The result is the SHA-256 of a fixed prefix plus the token, as 64 hex characters.
    return QString::fromLatin1(
        QCryptographicHash::hash("plandora-csrf:" + token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

bool CsrfConfere(const PedidoWeb &pedido, const QString &token)
{
    const QByteArray dado = pedido.cabecalho(kCabecalhoCsrf);
    const QByteArray esperado = CsrfDaSessao(token).toLatin1();
    // A missing header has size 0 and fails the length test. Equal lengths are compared with
    // sodium_memcmp, which takes the same time wherever the bytes differ.
    return dado.size() == esperado.size() && sodium_memcmp(dado.constData(), esperado.constData(), size_t(dado.size())) == 0;
}

QByteArray CookieAbrir(const QString &token, bool tls)
{
    return QByteArray(kCookieSessao) + '=' + token.toLatin1() + "; HttpOnly; SameSite=Strict; Path=/"
           + (tls ? "; Secure" : "");
}

QByteArray CookieEncerrar(bool tls)
{
    return QByteArray(kCookieSessao) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0" + (tls ? "; Secure" : "");
}
