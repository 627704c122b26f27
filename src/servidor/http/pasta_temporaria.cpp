#include "servidor/http/pasta_temporaria.h"

#include "servidor/registro.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *kTrava = ".trava";

// True when no living process holds the folder's lock.
bool abandonada(const QString &pasta)
{
    const QByteArray trava = QFile::encodeName(pasta + QLatin1Char('/') + QLatin1String(kTrava));
    const int fd = ::open(trava.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Only a folder whose creator died before taking its lock has none; give a
        // process that is starting right now time to take it.
        return QFileInfo(pasta).lastModified().secsTo(QDateTime::currentDateTimeUtc()) > 60;
    }
    const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return livre;
}

} // namespace

QString PrepararPastaTemporaria(QString &erro)
{
    const QString base = QDir::tempPath() + QStringLiteral("/plandora-servidor-%1").arg(::getuid());
    const QByteArray baseLocal = QFile::encodeName(base);
    if (::mkdir(baseLocal.constData(), 0700) != 0 && errno != EEXIST) {
        erro = QStringLiteral("não foi possível criar a pasta temporária %1").arg(base);
        return {};
    }
    // Another user could have made the folder first in a shared /tmp.
    struct stat info {};
    if (::lstat(baseLocal.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0) {
        erro = QStringLiteral("a pasta temporária %1 não é só deste usuário").arg(base);
        return {};
    }
    int removidas = 0;
    for (const QFileInfo &f : QDir(base).entryInfoList({QStringLiteral("processo-*")}, QDir::Dirs | QDir::Hidden)) {
        if (!f.isSymLink() && abandonada(f.filePath()) && QDir(f.filePath()).removeRecursively())
            ++removidas;
    }
    if (removidas > 0)
        Registrar(QStringLiteral("arquivos temporários de %1 processo(s) anterior(es) removidos").arg(removidas));

    QTemporaryDir nova(base + QStringLiteral("/processo-%1-XXXXXX").arg(::getpid()));
    if (!nova.isValid()) {
        erro = QStringLiteral("não foi possível criar uma pasta em %1").arg(base);
        return {};
    }
    nova.setAutoRemove(false);
    const QByteArray trava = QFile::encodeName(nova.path() + QLatin1Char('/') + QLatin1String(kTrava));
    // Held open, and locked, for as long as the process lives.
    const int fd = ::open(trava.constData(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        erro = QStringLiteral("não foi possível reservar a pasta temporária %1").arg(nova.path());
        return {};
    }
    qputenv("TMPDIR", QFile::encodeName(nova.path()));
    return nova.path();
}
