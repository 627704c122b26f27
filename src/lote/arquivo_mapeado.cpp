#include "lote/arquivo_mapeado.h"

#include "entrada/nome_arquivo.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

ArquivoMapeado::ArquivoMapeado(const QString &caminho)
{
    const CaminhoParaAbrir aberto(caminho); // a name that is no UTF-8 opens as well
    const int fd = ::open(QFile::encodeName(aberto.caminho()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // Every page mapped at once: the whole file is read anyway, and one page fault a
        // few pages would cost more.
        void *mapa = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapa != MAP_FAILED) {
            mapa_ = mapa;
            tamanho_ = std::size_t(info.st_size);
            ::madvise(mapa_, tamanho_, MADV_SEQUENTIAL);
        }
    }
    ::close(fd);
}

ArquivoMapeado::~ArquivoMapeado()
{
    if (mapa_)
        ::munmap(mapa_, tamanho_);
}
