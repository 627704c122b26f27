/*
 * Converts between file-name bytes and QString without losing any byte. Each well-formed UTF-8
 * sequence becomes its characters, and each other byte b becomes the lone code point 0xDC00|b.
 * Bytes below 0x80 always decode, so only U+DC80 to U+DCFF appear. BytesDoNomeArquivo reverses
 * this: each unpaired code point in that range goes back to its byte, and everything else is
 * encoded as UTF-8. BytesDoCaminho handles paths whose undecodable bytes were shown as U+FFFD:
 * each part that does not exist as typed is matched against its folder's entries.
 */
#include "nucleo/nome_em_bytes.h"

#include <QStringList>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// The length of the well-formed UTF-8 sequence at i, or 0.
int sequenciaUtf8(const QByteArray &b, qsizetype i)
{
    // u reads any index past the end as 0, which is never a continuation byte, so a truncated
    // sequence gives 0 without reading out of range.
    const auto u = [&](qsizetype k) { return k < b.size() ? static_cast<unsigned char>(b[k]) : 0u; };
    const unsigned c = u(i);
    const auto continua = [&](qsizetype k) { return (u(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF)
        return continua(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned d = u(i + 1);
        // After E0, a second byte below A0 would fit in two bytes; after ED, A0 or above would
        // encode U+D800 to U+DFFF. So ED A0 80 gives 0, and each of its bytes is kept on its own.
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) // overlong, or a surrogate
            return 0;
        return continua(i + 1) && continua(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned d = u(i + 1);
        // After F0, a second byte below 90 is overlong; after F4, 90 or above goes past U+10FFFF.
        // Lead bytes F5 and above reach the final 0.
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
            return 0;
        return continua(i + 1) && continua(i + 2) && continua(i + 3) ? 4 : 0;
    }
    return 0;
}

// A byte kept as a code point: a low surrogate of that range that does not follow a high one.
bool byteGuardado(const QString &nome, qsizetype i)
{
    const char16_t c = nome[i].unicode();
    // A low surrogate right after a high one is half of a real character, so it is encoded as
    // UTF-8, not as a byte.
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(nome[i - 1].unicode()));
}

bool existe(const QByteArray &bytes)
{
    struct stat info;
    return ::stat(bytes.constData(), &info) == 0;
}

// The one entry of the folder pasta (bytes, maybe ending in '/'; empty: the current folder) that reads as
// mostrado; empty when none or several do.
QByteArray entradaQueSeLe(const QByteArray &pasta, const QString &mostrado)
{
    DIR *d = ::opendir(pasta.isEmpty() ? "." : pasta.constData());
    // When the folder cannot be opened the result is empty, and the caller keeps the bytes as
    // typed.
    if (!d)
        return {};
    QByteArray achado;
    int quantos = 0;
    // Every entry, "." and ".." included, is decoded with its bad bytes as U+FFFD and compared
    // with mostrado.
    while (const dirent *e = ::readdir(d)) {
        const QByteArray nome(e->d_name);
        if (QString::fromUtf8(nome) == mostrado) {
            achado = nome;
            ++quantos;
        }
    }
    ::closedir(d);
    // Two entries that read the same are ambiguous, so neither one is chosen.
    return quantos == 1 ? achado : QByteArray();
}

} // namespace

// Example: Latin-1 "caf\xE9". E9 with nothing after it is not a full sequence, so the result is
// "caf" followed by U+DCE9.
QString NomeArquivoDeBytes(const QByteArray &bytes)
{
    QString nome;
    nome.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = sequenciaUtf8(bytes, i);
        if (n == 0) {
            nome += QChar(char16_t(0xDC00 | static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        nome += QString::fromUtf8(bytes.constData() + i, n);
        i += n;
    }
    return nome;
}

QByteArray BytesDoNomeArquivo(const QString &nome)
{
    QByteArray bytes;
    bytes.reserve(nome.size());
    qsizetype inicio = 0; // the start of the characters not yet encoded
    for (qsizetype i = 0; i < nome.size(); ++i) {
        if (!byteGuardado(nome, i))
            continue;
        // Each run of ordinary characters before a kept byte is encoded in one slice: "caf"
        // followed by U+DCE9 gives "caf" and then the byte E9.
        bytes += QStringView(nome).sliced(inicio, i - inicio).toUtf8();
        bytes += char(nome[i].unicode() & 0xFF);
        inicio = i + 1;
    }
    bytes += QStringView(nome).sliced(inicio).toUtf8();
    return bytes;
}

QByteArray BytesDoCaminho(const QString &caminho)
{
    const QByteArray direto = BytesDoNomeArquivo(caminho);
    // No U+FFFD, or the whole path already exists as encoded, means no folder needs to be read.
    if (!caminho.contains(QChar::ReplacementCharacter) || existe(direto))
        return direto;
    QByteArray bytes;
    // The path is rebuilt part by part, so each lookup reads a folder whose bytes are already
    // resolved. "/a/b" splits into "", "a", "b", and bytes becomes "/" after the first part.
    const QStringList partes = caminho.split(u'/');
    for (qsizetype i = 0; i < partes.size(); ++i) {
        QByteArray parte = BytesDoNomeArquivo(partes[i]);
        // Only a part that shows U+FFFD and does not exist as typed is looked up. Without a single
        // match, the typed bytes stay, and the parts after it are resolved under them.
        if (partes[i].contains(QChar::ReplacementCharacter) && !existe(bytes + parte)) {
            if (const QByteArray achado = entradaQueSeLe(bytes, partes[i]); !achado.isEmpty())
                parte = achado;
        }
        bytes += parte;
        if (i + 1 < partes.size())
            bytes += '/';
    }
    return bytes;
}

QString NomeArquivoLegivel(const QString &nome)
{
    QString legivel = nome;
    for (qsizetype i = 0; i < legivel.size(); ++i)
        if (byteGuardado(nome, i))
            legivel[i] = QChar::ReplacementCharacter;
    return legivel;
}

bool ExisteNoCaminho(const QString &caminho) { return existe(BytesDoCaminho(caminho)); }
