/*
 * Wraps libsodium for passwords and activation codes. A client's password digest is kept as a
 * crypto_pwhash string and later checked against it. Activation codes are random bytes written in
 * hexadecimal, and only their SHA-256 is stored. IniciarSenhas must run before the others, because
 * libsodium needs sodium_init first.
 */
#include "servidor/senhas.h"

#include <QCryptographicHash>
#include <sodium.h>
#include <stdexcept>

void IniciarSenhas()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium não pôde ser iniciada");
}

QByteArray ProtegerSenha(const QString &digest)
{
    const QByteArray texto = digest.toUtf8();
    // crypto_pwhash_STRBYTES holds the whole NUL-terminated encoded string, so the QByteArray
    // built from it below stops at that terminator.
    char saida[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(saida, texto.constData(), quint64(texto.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("memória insuficiente para proteger a senha");
    return QByteArray(saida);
}

bool ConferirSenha(const QByteArray &guardada, const QString &digest)
{
    const QByteArray texto = digest.toUtf8();
    // Any nonzero result reads as false, whether the digest does not match or the stored string is
    // malformed.
    return crypto_pwhash_str_verify(guardada.constData(), texto.constData(), quint64(texto.size())) == 0;
}

QString NovoCodigoAtivacao()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 random bytes become 64 hexadecimal characters, the length CodigoBemFormado expects.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

QString HashCodigo(const QString &codigo)
{
    return QString::fromLatin1(QCryptographicHash::hash(codigo.toLatin1(), QCryptographicHash::Sha256).toHex());
}

bool HexadecimalMinusculo(const QString &texto, qsizetype digitos)
{
    if (texto.size() != digitos)
        return false;
    for (QChar c : texto)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool CodigoBemFormado(const QString &codigo) { return HexadecimalMinusculo(codigo, 64); }
