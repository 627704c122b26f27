#pragma once
// Secrets of the server: the Argon2id form in which a password digest is kept, and the
// random activation codes, of which only a hash is ever stored.

#include <QByteArray>
#include <QString>

// Must be called once before any other function here; throws std::runtime_error on failure.
void IniciarSenhas();

// Argon2id string (libsodium's interactive limits) of the digest the client sent.
QByteArray ProtegerSenha(const QString &digest);
bool ConferirSenha(const QByteArray &guardada, const QString &digest);

// A new activation code: 64 hexadecimal digits from the system's random source.
QString NovoCodigoAtivacao();
// The stored form of a code (SHA-256, hexadecimal).
QString HashCodigo(const QString &codigo);
// True for exactly `digitos` characters, each 0-9 or a-f (digests and codes as we write them).
bool HexadecimalMinusculo(const QString &texto, qsizetype digitos);
// True for text that can be a code at all (so anything else is never looked up).
bool CodigoBemFormado(const QString &codigo);
