/*
 * Gives a delimited-text reader its bytes window by window, either from a file read with pread at
 * any offset or from text in memory, and tracks how those bytes become UTF-8 text. DoArquivo
 * sniffs the first three bytes. It then either falls back to LerArquivoTexto, keeping the whole
 * decoded text alive in inteiro_, or keeps the file open and starts in one of the two UTF-8 modes.
 * foraDoUtf8, todaUtf8 and decidirAntes later move the source to code-page or as-is reading.
 */
#include "entrada/fonte_texto.h"

#include "entrada/classificacao_utf8.h"
#include "entrada/erro_entrada.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// 4 MiB, the buffer that todaUtf8 checks at a time.
constexpr std::size_t kJanelaVerificacao = std::size_t(4) << 20;

bool comecaCom(std::string_view s, std::string_view marca) { return s.substr(0, marca.size()) == marca; }

} // namespace

FonteTexto FonteTexto::DoTexto(std::string_view utf8)
{
    FonteTexto fonte;
    fonte.memoria_ = utf8;
    fonte.tamanho_ = utf8.size();
    return fonte;
}

FonteTexto FonteTexto::DoArquivo(const QString &caminho)
{
    FonteTexto fonte;
    fonte.caminho_ = caminho;
    auto arquivo = std::make_shared<QFile>();
    AbrirParaLeitura(*arquivo, caminho);
    fonte.arquivo_ = arquivo;
    char inicio[3] = {};
    const bool sequencial = arquivo->isSequential(); // (a pipe: read once, from its start)
    // A pipe cannot be read at an offset, so nothing is sniffed from it; inicio_ is still 0 here,
    // so ler reads the file's very first bytes.
    const std::size_t lidos = sequencial ? 0 : fonte.ler(0, inicio, sizeof inicio);
    const std::string_view marca(inicio, lidos);
    const qint64 tamanho = arquivo->size();
    // UTF-16, an encoding the user chose, another code page and files of unknown size
    // (pipes, /proc) are decoded whole, as LerArquivoTexto does.
    if (LeituraEscolhida() || comecaCom(marca, "\xFF\xFE") || comecaCom(marca, "\xFE\xFF")
        || !PaginaDeCodigoEhCp1252() || sequencial || (tamanho == 0 && lidos > 0)) {
        const TextoArquivo texto = LerArquivoTexto(caminho);
        FonteTexto inteira = DoTexto(texto.texto());
        // memoria_ only views the decoded text, so its owner is kept alive with the source.
        inteira.inteiro_ = texto.bytes();
        return inteira;
    }
    const bool comMarca = comecaCom(marca, "\xEF\xBB\xBF");
    fonte.inicio_ = comMarca ? 3 : 0;
    // The mark is not counted: a 10-byte file starting with EF BB BF gives inicio_ 3 and tamanho_
    // 7, and ler then starts at byte 3.
    fonte.tamanho_ = std::uint64_t(std::max<qint64>(0, tamanho)) - fonte.inicio_;
    fonte.leitura_ = comMarca ? Leitura::Utf8ComMarca : Leitura::Utf8AVerificar;
    return fonte;
}

std::size_t FonteTexto::ler(std::uint64_t posicao, char *destino, std::size_t maximo) const
{
    if (!arquivo_) {
        if (posicao >= memoria_.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(maximo, memoria_.size() - posicao);
        std::memcpy(destino, memoria_.data() + posicao, n);
        return n;
    }
    std::size_t total = 0;
    while (total < maximo) {
        // pread leaves the QFile's own position alone. It is retried until it has maximo bytes,
        // reaches the end of the file, or fails with an error other than EINTR.
        const ssize_t n = ::pread(arquivo_->handle(), destino + total, maximo - total, off_t(inicio_ + posicao + total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ErroEntrada(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                  .arg(caminho_, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        total += std::size_t(n);
    }
    return total;
}

void FonteTexto::acrescentarTexto(std::string &texto, std::string_view bytes) const
{
    if (leitura_ == Leitura::PaginaDeCodigo)
        AcrescentarDecodificadoCp1252(texto, bytes);
    else
        texto.append(bytes);
}

void FonteTexto::foraDoUtf8()
{
    if (leitura_ == Leitura::Utf8ComMarca)
        throw ErroEntrada(TextoMarcaUtf8SemUtf8());
    leitura_ = Leitura::PaginaDeCodigo;
}

bool FonteTexto::todaUtf8() const
{
    std::string janela(kJanelaVerificacao, '\0');
    std::size_t guardados = 0; // the start of a character cut by the window's end
    for (std::uint64_t posicao = 0;;) {
        const std::size_t lidos = ler(posicao, janela.data() + guardados, janela.size() - guardados);
        posicao += lidos;
        const std::size_t n = guardados + lidos;
        if (lidos == 0)
            return ClassificarUtf8(std::string_view(janela.data(), n)) != ClasseUtf8::Invalido;
        // Up to the last byte that starts a character; a longer tail of continuations is
        // refused with the next window.
        std::size_t corte = n;
        // A window ending in E2 82 backs up two bytes: 82 is a continuation and E2 is not, so
        // corte stops at E2 and both bytes are carried into the next window.
        for (int recuo = 0; recuo < 4 && corte > 0; ++recuo)
            if ((static_cast<unsigned char>(janela[--corte]) & 0xC0) != 0x80)
                break;
        if (ClassificarUtf8(std::string_view(janela.data(), corte)) == ClasseUtf8::Invalido)
            return false;
        std::memmove(janela.data(), janela.data() + corte, n - corte);
        guardados = n - corte;
    }
}

void FonteTexto::decidirAntes()
{
    // Code-page and as-is sources are already decided; for a source with a mark whose bytes turn
    // out not to be UTF-8, foraDoUtf8 throws.
    if (leitura_ != Leitura::Utf8AVerificar && leitura_ != Leitura::Utf8ComMarca)
        return;
    if (!todaUtf8())
        foraDoUtf8();
    else
        leitura_ = Leitura::ComoEsta;
}
