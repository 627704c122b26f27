/*
 * Writes a file so that the target changes only once the new contents are complete.
 * CaminhoParaGravar follows a symbolic link at the destination and notes whether a regular file is
 * already there and what its permission bits are. It then creates a temporary with a unique name
 * in the same folder. concluir reopens the temporary, gives it the old permission bits, syncs it
 * to disk and renames it over the target; a failure, descartar or the destructor unlinks it
 * instead. ArquivoParaGravar exposes the same steps through QFile: open makes the temporary and
 * adopts its descriptor, commit flushes, closes and calls concluir, and cancelWriting closes and
 * drops it.
 */
#include "nucleo/gravacao_ao_lado.h"

#include "nucleo/nome_em_bytes.h"

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A system error in words a user reads.
QString motivoDoErro(int codigo)
{
    // Covers the errno values that creating, syncing or renaming a file commonly gives; any other
    // code falls back to the C library's text, decoded from the local 8-bit encoding.
    switch (codigo) {
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão para gravar na pasta");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço no disco");
    case EROFS:
        return QStringLiteral("o disco é só de leitura");
    case ENAMETOOLONG:
        return QStringLiteral("o nome é longo demais");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    default:
        return QString::fromLocal8Bit(std::strerror(codigo));
    }
}

// The file a symbolic link points at, when it does; the path itself otherwise.
QByteArray semLigacao(const QByteArray &caminho)
{
    // lstat examines the link itself rather than its target; a missing path or a path that is not
    // a link comes back unchanged, so a new file can still be created there.
    struct stat info;
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return caminho;
    // When realpath fails, as it does for a link whose target is missing, the link's own path is
    // kept.
    char resolvido[PATH_MAX];
    return ::realpath(caminho.constData(), resolvido) ? QByteArray(resolvido) : caminho;
}

} // namespace

// alvo_ is the resolved path in bytes, so the link stays in place and the file it points at is the
// one replaced.
CaminhoParaGravar::CaminhoParaGravar(const QString &destino) : alvo_(semLigacao(BytesDoCaminho(destino)))
{
    // An empty path leaves temporario_ empty, so criado() reports false and erro() says why.
    if (alvo_.isEmpty()) {
        erro_ = QStringLiteral("o nome do arquivo está vazio");
        return;
    }
    struct stat info;
    // When stat fails (most often because there is no file yet), existia_ stays false, and
    // concluir keeps the mode the temporary was created with.
    if (::stat(alvo_.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            erro_ = S_ISDIR(info.st_mode) ? QStringLiteral("é uma pasta, não um arquivo")
                                          : QStringLiteral("não é um arquivo");
            return;
        }
        existia_ = true;
        // 07777 keeps the permission bits together with setuid, setgid and sticky, and drops the
        // file-type bits, for the fchmod in concluir.
        modo_ = info.st_mode & 07777;
    }
    // With no slash, lastIndexOf gives -1, so pasta is empty and the temporary goes in the current
    // folder; "/x/b" gives pasta "/x/" and nome "b".
    const qsizetype barra = alvo_.lastIndexOf('/');
    const QByteArray pasta = alvo_.left(barra + 1);
    // A long name is cut so that the temporary's still fits the file system's limit.
    const QByteArray nome = alvo_.mid(barra + 1).left(200);
    // Each attempt draws a new random hex suffix, e.g. "/x/.b.1a2b3c.tmp". O_EXCL makes open fail
    // with EEXIST when that name is taken; only that error is retried, up to 100 times.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const QByteArray candidato = pasta + '.' + nome + '.'
                                     + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        descritor_ = ::open(candidato.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descritor_ >= 0) {
            temporario_ = candidato;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    // errno here still comes from the last failed open, whether it stopped on another error or
    // after 100 collisions.
    erro_ = motivoDoErro(errno);
}

CaminhoParaGravar::~CaminhoParaGravar() { descartar(); }

// The caller now owns the descriptor, so descartar and concluir will not close it.
int CaminhoParaGravar::tomarDescritor() { return std::exchange(descritor_, -1); }

// The steps run in this order: close, reopen, chmod, fsync, close, rename. The rename comes only
// after the data is on disk, so the target holds either the old file or the whole new one.
bool CaminhoParaGravar::concluir()
{
    if (!criado())
        return false;
    if (descritor_ >= 0)
        ::close(std::exchange(descritor_, -1));
    // Opened again by its name: a library may have put another file under it.
    const int fd = ::open(temporario_.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // fchmod runs only when a file is being replaced, so a new file keeps 0666 minus the umask.
    // errno is read right after the chain stops, before close can change it.
    bool ok = fd >= 0 && (!existia_ || ::fchmod(fd, modo_) == 0) && ::fsync(fd) == 0;
    int codigo = errno;
    if (fd >= 0)
        ::close(fd);
    if (ok && ::rename(temporario_.constData(), alvo_.constData()) != 0) {
        ok = false;
        codigo = errno;
    }
    // On any failure the temporary is unlinked and the target is left as it was.
    if (!ok) {
        erro_ = motivoDoErro(codigo);
        descartar();
        return false;
    }
    // Clearing the name keeps the destructor's descartar from unlinking what is now the target.
    temporario_.clear();
    return true;
}

// Each step resets what it releases, so calling this a second time does nothing.
void CaminhoParaGravar::descartar()
{
    if (descritor_ >= 0)
        ::close(std::exchange(descritor_, -1));
    if (!temporario_.isEmpty())
        ::unlink(std::exchange(temporario_, QByteArray()).constData());
}

ArquivoParaGravar::ArquivoParaGravar(const QString &destino, QObject *pai) : QFile(pai), destino_(destino) {}

ArquivoParaGravar::~ArquivoParaGravar() { cancelWriting(); }

// Each call makes a new CaminhoParaGravar. QFile receives the descriptor with AutoCloseHandle and
// WriteOnly always added to modo.
bool ArquivoParaGravar::open(OpenMode modo)
{
    caminho_ = std::make_unique<CaminhoParaGravar>(destino_);
    if (!caminho_->criado()) {
        setErrorString(caminho_->erro());
        caminho_.reset();
        return false;
    }
    const int descritor = caminho_->tomarDescritor();
    // When QFile will not take the descriptor, it is closed here, and resetting caminho_ then
    // unlinks the temporary.
    if (!QFile::open(descritor, modo | QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descritor);
        caminho_.reset();
        return false;
    }
    return true;
}

bool ArquivoParaGravar::commit()
{
    if (!caminho_)
        return false;
    // The write error is captured before close, because close can overwrite errorString.
    const bool escrito = flush() && error() == QFileDevice::NoError;
    const QString falhaDeEscrita = errorString();
    // The QFile must be closed before concluir, which syncs through a fresh descriptor and
    // renames.
    QFile::close();
    if (!escrito) {
        setErrorString(falhaDeEscrita);
        caminho_.reset();
        return false;
    }
    const bool ok = caminho_->concluir();
    if (!ok)
        setErrorString(caminho_->erro());
    // After a success temporario_ is empty, so destroying caminho_ unlinks nothing.
    caminho_.reset();
    return ok;
}

void ArquivoParaGravar::cancelWriting()
{
    // Does nothing when open failed or after commit; the destructor depends on this.
    if (!caminho_)
        return;
    // The descriptor is released first; destroying caminho_ then unlinks the temporary.
    QFile::close();
    caminho_.reset();
}
