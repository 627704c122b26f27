#include "entrada/nome_arquivo.h"

#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The length of the well-formed UTF-8 sequence at i, or 0.
int sequenciaUtf8(const QByteArray &b, qsizetype i)
{
    const auto u = [&](qsizetype k) { return k < b.size() ? static_cast<unsigned char>(b[k]) : 0u; };
    const unsigned c = u(i);
    const auto continua = [&](qsizetype k) { return (u(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return continua(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned d = u(i + 1);
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) // overlong, or a surrogate
            return 0;
        return continua(i + 1) && continua(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned d = u(i + 1);
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
            return 0;
        return continua(i + 1) && continua(i + 2) && continua(i + 3) ? 4 : 0;
    }
    return 0;
}

bool byteGuardado(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The bytes of a path whose last part was shown with U+FFFD in place of bytes that are no
// UTF-8: the one entry of its folder that reads so; empty when none or several do.
QByteArray bytesDoNomeSubstituido(const QString &caminho)
{
    const QFileInfo info(caminho);
    const QByteArray pasta = BytesDoNomeArquivo(info.path());
    DIR *d = ::opendir(pasta.constData());
    if (!d)
        return {};
    QByteArray achado;
    int quantos = 0;
    while (const dirent *e = ::readdir(d)) {
        const QByteArray nome(e->d_name);
        if (QString::fromUtf8(nome) == info.fileName()) {
            achado = nome;
            ++quantos;
        }
    }
    ::closedir(d);
    return quantos == 1 ? pasta + '/' + achado : QByteArray();
}

} // namespace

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
        const char16_t c = nome[i].unicode();
        const bool depoisDeAlto = i > 0 && QChar::isHighSurrogate(nome[i - 1].unicode());
        if (!byteGuardado(c) || depoisDeAlto)
            continue;
        bytes += QStringView(nome).sliced(inicio, i - inicio).toUtf8();
        bytes += char(c & 0xFF);
        inicio = i + 1;
    }
    bytes += QStringView(nome).sliced(inicio).toUtf8();
    return bytes;
}

QString ArgumentoComoNomeArquivo(int argc, char **argv, const QString &decodificado)
{
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == decodificado)
            return NomeArquivoDeBytes(QByteArray(argv[i]));
    return decodificado;
}

CaminhoParaAbrir::CaminhoParaAbrir(const QString &caminho) : caminho_(caminho)
{
    QByteArray bytes = BytesDoNomeArquivo(caminho);
    if (bytes == caminho.toUtf8()) {
        if (!caminho.contains(QChar::ReplacementCharacter) || QFileInfo::exists(caminho))
            return;
        bytes = bytesDoNomeSubstituido(caminho);
        if (bytes.isEmpty())
            return;
    }
    fd_ = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0)
        caminho_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

CaminhoParaAbrir::~CaminhoParaAbrir()
{
    if (fd_ >= 0)
        ::close(fd_);
}
