/*
 * Resolves '-' to a path that every reader can open, and loads the input of batch commands.
 * Standard input becomes /proc/self/fd/N, either of itself or of a nameless temporary copy. The
 * result is kept in g_entradaPadrao, so later requests reuse it and NomeDaEntrada can name it '-'
 * again. The loaders run inside FalhaDoPasso and write its failure and the load's notices on
 * standard error. ComandoSobreEntrada chains argument reading, the choice of format, resolution,
 * the optional shortcut, the load and the command.
 */
#include "lote/carga_entrada.h"

#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "lote/entrada_aninhada.h"
#include "lote/lote_comum.h"
#include "lote/progresso_terminal.h"
#include "nucleo/erro.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kEntradaPadrao = QStringLiteral("-");
// Empty until standard input is first resolved.
QString g_entradaPadrao; // what "-" became, once read

QString caminhoDoDescritor(int fd) { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

// A file in the temporary folder that no folder lists: O_TMPFILE where the file system
// has it, else a name removed as soon as it is made.
int arquivoSemNome()
{
    const QByteArray pasta = QFile::encodeName(QDir::tempPath());
    // Mode 0600 keeps the file to its owner. O_TMPFILE fails on file systems without it, which
    // leads to the fallback.
    int fd = ::open(pasta.constData(), O_TMPFILE | O_RDWR, 0600);
    if (fd >= 0)
        return fd;
    QByteArray modelo = pasta + "/plandora-entrada-XXXXXX";
    fd = ::mkstemp(modelo.data());
    // The name is removed at once, and the open descriptor keeps the file and its bytes alive.
    if (fd >= 0)
        ::unlink(modelo.constData());
    return fd;
}

bool copiarEntradaPadrao(int destino)
{
    // Reads 1 MiB at a time. A read of 0 is the end of input, and EINTR is retried.
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const ssize_t lidos = ::read(STDIN_FILENO, bloco.data(), bloco.size());
        if (lidos == 0)
            return true;
        if (lidos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the block, so the loop goes on from where it stopped; an
        // interrupted write counts as zero bytes.
        for (ssize_t feitos = 0; feitos < lidos;) {
            const ssize_t n = ::write(destino, bloco.data() + feitos, std::size_t(lidos - feitos));
            if (n < 0 && errno != EINTR)
                return false;
            feitos += std::max<ssize_t>(n, 0);
        }
    }
}

} // namespace

QString NomeDaEntrada(const QString &arquivo)
{
    // Without the isEmpty test, an empty arquivo would equal the unset g_entradaPadrao and be
    // named '-'.
    return arquivo == g_entradaPadrao && !g_entradaPadrao.isEmpty() ? kEntradaPadrao : arquivo;
}

bool ResolverEntradaPadrao(QString &arquivo)
{
    if (arquivo != kEntradaPadrao)
        return true;
    if (!g_entradaPadrao.isEmpty()) { // standard input is read once, however many times it is asked for
        arquivo = g_entradaPadrao;
        return true;
    }
    struct stat info {};
    // Opening /proc/self/fd/N anew starts at offset 0, so standard input is used directly only
    // when nothing of it has been read yet. A pipe, a terminal or a file already read into is
    // copied instead.
    if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) && ::lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
        arquivo = g_entradaPadrao = caminhoDoDescritor(STDIN_FILENO);
        return true;
    }
    const int fd = arquivoSemNome();
    if (fd < 0 || !copiarEntradaPadrao(fd)) {
        // The message takes errno before close can change it.
        escreverErroArquivo(kEntradaPadrao, QStringLiteral("não foi possível ler a entrada padrão: %1")
                                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Kept open until the program ends: the descriptor is the file.
    arquivo = g_entradaPadrao = caminhoDoDescritor(fd);
    return true;
}

FormatoEntrada FormatoDoArquivo(const QString &arquivo)
{
    // Standard input has no extension to go by.
    return arquivo == kEntradaPadrao ? FormatoEntrada::Texto : FormatoPorExtensao(arquivo);
}

bool CarregarEntradaLote(GridDados &grade, const QString &arquivo, FormatoEntrada formato,
                         const std::function<void(int porMil)> &progresso, const RegistrosAninhados &registros)
{
    // The record path resolves each file itself, '-' included.
    if (registros.ativo())
        return CarregarEntradasAninhadasLote(grade, {arquivo}, formato, registros, progresso);
    QString caminho = arquivo;
    if (!ResolverEntradaPadrao(caminho))
        return false;
    bool preenchida = false;
    const QString falha = FalhaDoPasso([&] {
        const ResultadoCarga resultado = CarregarGradeEntrada(grade, caminho, formato, progresso);
        // What a load left out is told, and the work goes on; an SQL file without inserts
        // fills nothing and ends here.
        for (const QString &aviso : resultado.avisos)
            escreverErroArquivo(NomeDaEntrada(caminho), aviso);
        preenchida = resultado.gradePreenchida;
    });
    // A load without failure still returns false when it filled nothing, and writes no message of
    // its own.
    if (falha.isNull())
        return preenchida;
    escreverErroArquivo(NomeDaEntrada(caminho), falha);
    return false;
}

bool CarregarEntradasAninhadasLote(GridDados &grade, QStringList arquivos, FormatoEntrada formato,
                                   const RegistrosAninhados &registros,
                                   const std::function<void(int porMil)> &progresso)
{
    // Every '-' in the list resolves to the same file, which is read only once.
    for (QString &arquivo : arquivos)
        if (!ResolverEntradaPadrao(arquivo))
            return false;
    const QString falha = FalhaDoPasso([&] {
        for (const QString &aviso : CarregarRegistrosAninhados(grade, arquivos, formato, registros, progresso))
            escreverErro(aviso);
    });
    if (falha.isNull())
        return true;
    escreverErro(falha);
    return false;
}

int ComandoSobreEntrada(const QStringList &argumentos,
                        const std::function<int(const GridDados &grade, FormatoEntrada formato)> &comando,
                        const AtalhoSemGrade &atalho)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, QStringList{QStringLiteral("--formato")} + OpcoesAninhadasComValor(), {}, lidos,
                       motivo))
        return usoErrado(motivo);
    const RegistrosAninhados registros = RegistrosDosArgumentos(lidos);
    // --levar only has a meaning with a record path.
    if (!registros.ativo() && lidos.valores.contains(QStringLiteral("--levar")))
        return usoErrado("--levar precisa de --registro");
    // The format comes from the name as given, before '-' is resolved, and --formato overrides it.
    FormatoEntrada formato = FormatoDoArquivo(lidos.arquivo);
    if (lidos.valores.contains(QStringLiteral("--formato"))) {
        const std::optional<FormatoEntrada> pedido = FormatoEntradaDoCodigo(lidos.valor(QStringLiteral("--formato")));
        if (!pedido)
            return usoErrado(QStringLiteral("formato desconhecido: ") + lidos.valor(QStringLiteral("--formato")));
        formato = *pedido;
    }
    QString arquivo = lidos.arquivo;
    if (!ResolverEntradaPadrao(arquivo))
        return 1;
    // The shortcut gets the resolved path, and it is skipped for a record path.
    if (atalho && !registros.ativo())
        if (const std::optional<int> status = atalho(arquivo, formato))
            return *status;
    GridDados grade;
    ProgressoTerminal progresso(QStringLiteral("Carregando"));
    if (!CarregarEntradaLote(grade, arquivo, formato, [&progresso](int porMil) { progresso(porMil); }, registros))
        return 1;
    // The progress line is cleared before the command writes its own output.
    progresso.apagar();
    return comando(grade, formato);
}
