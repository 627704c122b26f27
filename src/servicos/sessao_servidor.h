#pragma once
// Who the data and event clients sign in as: the account that signed in to the program
// (its e-mail as typed and the MD5 digest of its password), and the session token each
// server issued to it. The first request to a server proves the account (HTTP Basic);
// the answer brings a token, which later requests carry instead.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

struct ContaServidor {
    QString email;    // as typed
    QString senhaMd5; // GerarMD5 of the password
};

// The signed-in account (the login dialog, or plandora-lote from its environment).
void DefinirContaServidor(const ContaServidor &conta);
// Asked once, the first time an account is needed and none was given (plandora-lote
// asks on the terminal); it may give none.
void DefinirFonteContaServidor(std::function<std::optional<ContaServidor>()> fonte);
std::optional<ContaServidor> ContaServidorAtual();

// The Authorization header for a request to url: the session this server gave, else
// the account's e-mail and digest; empty when there is no account.
QByteArray AutorizacaoPara(const QUrl &url, bool permitirSessao = true);
// Keeps (or, when empty, forgets) the token that the server at url issued.
void GuardarSessao(const QUrl &url, const QByteArray &token);

// The answer's header with a new token.
inline constexpr const char *kCabecalhoSessao = "X-Plandora-Sessao";
