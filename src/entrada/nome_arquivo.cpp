/*
 * Maps file names to their raw bytes: argv entries are matched to Qt's decoding, and a name whose
 * bytes are not its UTF-8 is opened by descriptor, closed on destruction.
 */
#include "entrada/nome_arquivo.h"

#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

QString ArgumentoComoNomeArquivo(int argc, char **argv, const QString &decodificado)
{
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == decodificado)
            return NomeArquivoDeBytes(QByteArray(argv[i]));
    return decodificado;
}

CaminhoParaAbrir::CaminhoParaAbrir(const QString &caminho) : caminho_(caminho)
{
    const QByteArray bytes = BytesDoCaminho(caminho);
    if (bytes == caminho.toUtf8())
        return; // Qt opens it by its own name
    fd_ = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC);
    // If open fails, caminho_ stays the name given.
    if (fd_ >= 0)
        caminho_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

CaminhoParaAbrir::~CaminhoParaAbrir()
{
    if (fd_ >= 0)
        ::close(fd_);
}
