// The floor for a conversion: one bare pass over a delimited file, on one thread. Maps the
// file, splits every line at the separator (a field that starts with a double quote runs
// to its closing quote, doubled quotes inside it), and writes the fields back, separated
// by the same separator, one line per record, in large writes.
//   bench_passagem_nua INPUT OUTPUT [SEPARATOR]      (default ",")

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Saida {
public:
    explicit Saida(int fd) : fd_(fd) { buffer_.reserve(kTamanho + 4096); }
    ~Saida() { descarregar(); }
    void acrescentar(const char *p, std::size_t n)
    {
        buffer_.append(p, n);
        if (buffer_.size() >= kTamanho)
            descarregar();
    }
    void acrescentar(char c) { buffer_.push_back(c); }
    void descarregar()
    {
        std::size_t feito = 0;
        while (feito < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + feito, buffer_.size() - feito);
            if (n <= 0) {
                std::perror("write");
                std::exit(1);
            }
            feito += std::size_t(n);
        }
        buffer_.clear();
    }

private:
    static constexpr std::size_t kTamanho = 1 << 20;
    int fd_;
    std::string buffer_;
};

// The end of the quoted field whose opening quote is at p: just past its closing quote.
const char *fimCitado(const char *p, const char *fim)
{
    ++p;
    for (;;) {
        const char *aspa = static_cast<const char *>(std::memchr(p, '"', std::size_t(fim - p)));
        if (!aspa)
            return fim;
        if (aspa + 1 < fim && aspa[1] == '"') {
            p = aspa + 2;
            continue;
        }
        return aspa + 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s ENTRADA SAIDA [SEPARADOR]\n", argv[0]);
        return 2;
    }
    const char separador = argc > 3 ? argv[3][0] : ',';
    const int entrada = ::open(argv[1], O_RDONLY);
    struct stat info {};
    if (entrada < 0 || ::fstat(entrada, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const int destino = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (destino < 0) {
        std::perror(argv[2]);
        return 1;
    }
    const std::size_t tamanho = std::size_t(info.st_size);
    if (tamanho == 0)
        return 0;
    void *mapa = ::mmap(nullptr, tamanho, PROT_READ, MAP_PRIVATE | MAP_POPULATE, entrada, 0);
    if (mapa == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    ::madvise(mapa, tamanho, MADV_SEQUENTIAL);
    const char *p = static_cast<const char *>(mapa);
    const char *const fimTexto = p + tamanho;
    Saida saida(destino);
    std::size_t campos = 0;
    while (p < fimTexto) {
        const char *fimLinha = static_cast<const char *>(std::memchr(p, '\n', std::size_t(fimTexto - p)));
        if (!fimLinha)
            fimLinha = fimTexto;
        const char *linhaFim = fimLinha > p && fimLinha[-1] == '\r' ? fimLinha - 1 : fimLinha;
        while (p <= linhaFim) {
            const char *fimCampo;
            if (p < linhaFim && *p == '"') {
                fimCampo = fimCitado(p, linhaFim);
                const char *sep =
                    static_cast<const char *>(std::memchr(fimCampo, separador, std::size_t(linhaFim - fimCampo)));
                fimCampo = sep ? sep : linhaFim;
            } else {
                const char *sep = static_cast<const char *>(std::memchr(p, separador, std::size_t(linhaFim - p)));
                fimCampo = sep ? sep : linhaFim;
            }
            saida.acrescentar(p, std::size_t(fimCampo - p));
            ++campos;
            p = fimCampo + 1;
            saida.acrescentar(p <= linhaFim ? separador : '\n');
        }
        p = fimLinha + 1;
    }
    saida.descarregar();
    std::fprintf(stderr, "%zu campos\n", campos);
    return 0;
}
