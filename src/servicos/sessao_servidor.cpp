/*
 * Holds the process-wide sign-in state behind one mutex: the account, a one-shot source that may
 * supply it, and a session token per server origin. AutorizacaoPara gets the account through
 * ContaServidorAtual, then sends that origin's token if one is kept, else the e-mail and digest;
 * GuardarSessao records tokens taken from answers.
 */
#include "servicos/sessao_servidor.h"

#include <QHash>
#include <mutex>

namespace {

struct Estado {
    std::mutex trava;
    std::optional<ContaServidor> conta;
    std::function<std::optional<ContaServidor>()> fonte;
    QHash<QString, QByteArray> sessoes; // by scheme://host:port: a token goes back only to its server
};

Estado &estado()
{
    static Estado e;
    return e;
}

QString origemDe(const QUrl &url)
{
    return url.scheme() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(url.scheme() == u"https" ? 443 : 80));
}

} // namespace

void DefinirContaServidor(const ContaServidor &conta)
{
    Estado &e = estado();
    const std::lock_guard<std::mutex> trava(e.trava);
    // Sessions belong to the account that opened them.
    if (!e.conta || e.conta->email != conta.email || e.conta->senhaMd5 != conta.senhaMd5)
        e.sessoes.clear();
    e.conta = conta;
}

void DefinirFonteContaServidor(std::function<std::optional<ContaServidor>()> fonte)
{
    Estado &e = estado();
    const std::lock_guard<std::mutex> trava(e.trava);
    e.fonte = std::move(fonte);
}

std::optional<ContaServidor> ContaServidorAtual()
{
    Estado &e = estado();
    std::function<std::optional<ContaServidor>()> fonte;
    {
        const std::lock_guard<std::mutex> trava(e.trava);
        if (e.conta || !e.fonte)
            return e.conta;
        // Taken out so it runs only once, even when it gives none; it runs with the lock released,
        // so a source waiting on the terminal does not hold up other callers.
        fonte = std::exchange(e.fonte, {});
    }
    const std::optional<ContaServidor> conta = fonte();
    const std::lock_guard<std::mutex> trava(e.trava);
    if (conta)
        e.conta = conta;
    return e.conta;
}

QByteArray AutorizacaoPara(const QUrl &url, bool permitirSessao)
{
    const std::optional<ContaServidor> conta = ContaServidorAtual();
    if (!conta)
        return {};
    Estado &e = estado();
    const std::lock_guard<std::mutex> trava(e.trava);
    const QByteArray token = e.sessoes.value(origemDe(url));
    if (permitirSessao && !token.isEmpty())
        return "Bearer " + token;
    // With no session, or when permitirSessao is false, the base64 of "email:digest" goes again.
    return "Basic " + (conta->email + QLatin1Char(':') + conta->senhaMd5).toUtf8().toBase64();
}

void GuardarSessao(const QUrl &url, const QByteArray &token)
{
    Estado &e = estado();
    const std::lock_guard<std::mutex> trava(e.trava);
    if (token.isEmpty())
        e.sessoes.remove(origemDe(url));
    else
        e.sessoes.insert(origemDe(url), token);
}
