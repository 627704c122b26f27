#pragma once
// File names as the file system holds them: bytes, UTF-8 on today's systems but not
// always (a name written in Latin-1 by an old system). The bytes of a name that are no
// UTF-8 travel inside a QString as the code points U+DC80 to U+DCFF, one per byte, so that
// the file can still be opened, and named again, by exactly those bytes.

#include <QByteArray>
#include <QString>

// The name for bytes (a command-line argument, a folder entry).
QString NomeArquivoDeBytes(const QByteArray &bytes);
// The bytes of such a name; UTF-8 for every other character.
QByteArray BytesDoNomeArquivo(const QString &nome);

// Of argv, the argument that Qt decoded as decodificado (replacing bytes that are no
// UTF-8), as NomeArquivoDeBytes keeps it; decodificado itself when none matches.
QString ArgumentoComoNomeArquivo(int argc, char **argv, const QString &decodificado);

// A path under which any library opens the file named caminho: caminho itself, or, for a
// name with bytes that are no UTF-8 (kept as above, or shown as U+FFFD where exactly one
// entry of its folder matches), /proc/self/fd/N of the file, held open while this lives.
class CaminhoParaAbrir {
public:
    explicit CaminhoParaAbrir(const QString &caminho);
    ~CaminhoParaAbrir();
    CaminhoParaAbrir(const CaminhoParaAbrir &) = delete;
    CaminhoParaAbrir &operator=(const CaminhoParaAbrir &) = delete;
    const QString &caminho() const { return caminho_; }

private:
    QString caminho_;
    int fd_ = -1;
};
