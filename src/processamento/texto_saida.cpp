/*
 * Writes generated output as text. SaidaGerada gathers UTF-8 lines into 4 MiB blocks, moves each
 * full block to a temporary file, and keeps each line's length and whether every line so far fits
 * the ANSI code page. GravarArquivoTexto replays the lines through paraCadaLinha, trims and
 * encodes each with AcrescentarLinhaArquivo, and writes them 1 MiB at a time. It chooses UTF-8
 * with a byte-order mark when any line did not fit. EscreverValor is a separate one-pass path that
 * copies a single value into a caller's buffer, doubling a delimiter and mapping to Windows-1252
 * inline.
 */
#include "processamento/texto_saida.h"

#include "entrada/cp1252.h"
#include "entrada/leitura_texto.h"
#include "nucleo/texto_ascii.h"
#include "processamento/erro_processamento.h"

#include <QDir>
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <QStringEncoder>
#include <emmintrin.h>

namespace {

// Either spelling, in any case, selects the byte table path instead of QStringEncoder.
bool ehCp1252(const QString &pagina)
{
    return pagina.compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0
           || pagina.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0;
}

// The first byte at or after de that is not ASCII, or s.size(); eight bytes at a time.
std::size_t proximoNaoAscii(std::string_view s, std::size_t de)
{
    // A set top bit in any byte ends the word loop at that word; the byte loop below then finds
    // the exact position inside it and also handles a tail shorter than eight bytes.
    while (de + 8 <= s.size()) {
        std::uint64_t palavra;
        std::memcpy(&palavra, s.data() + de, 8);
        if (palavra & 0x8080808080808080ull)
            break;
        de += 8;
    }
    while (de < s.size() && static_cast<unsigned char>(s[de]) < 0x80)
        ++de;
    return de;
}

// Flags the bytes of a word that are not ASCII or, with a delimiter, equal to it (the
// lowest flag is the first such byte: the "has a zero byte" trick on the word xor d).
template <bool ComDobra>
std::uint64_t marcas(std::uint64_t palavra, std::uint64_t padrao)
{
    constexpr std::uint64_t kUns = 0x0101010101010101ull, kAltos = 0x8080808080808080ull;
    std::uint64_t m = palavra & kAltos;
    if constexpr (ComDobra) {
        const std::uint64_t x = palavra ^ padrao;
        // x has a zero byte exactly where the word equals d; (x - 0x01...) & ~x sets the top bit
        // of the lowest such byte. Borrows can flag bytes above it too, but only the lowest flag
        // is used, and that one is exact.
        m |= (x - kUns) & ~x & kAltos;
    }
    return m;
}

// (Apart from EscreverValor, whose short values need none of the registers this saves.)
template <bool ComDobra>
[[gnu::noinline]] char *escrever(std::string_view s, bool emUtf8, char d, char *p, bool &foraDaPagina)
{
    // d repeated in all eight bytes, so xor with a word zeroes the lanes that hold the delimiter;
    // for d = '"' this is 0x2222222222222222.
    const std::uint64_t padrao = 0x0101010101010101ull * static_cast<unsigned char>(d);
    const char *q = s.data();
    const char *const fim = q + s.size();
    for (;;) {
        // Up to the next byte that needs a look of its own: eight bytes at a time, copied
        // before they are looked at (the room after p allows it).
        bool achou = false;
        while (fim - q >= 8) {
            std::uint64_t palavra;
            std::memcpy(&palavra, q, 8);
            // The word is stored before it is checked. Bytes after the first special one are
            // overwritten later, because p only advances past the plain bytes.
            std::memcpy(p, &palavra, 8);
            if (const std::uint64_t m = marcas<ComDobra>(palavra, padrao)) {
                // The flag of byte k is bit 8k+7, so ctz/8 is its index; a flag at bit 23 means
                // two plain bytes are kept, and q and p now point at byte 2.
                const int k = __builtin_ctzll(m) >> 3;
                q += k;
                p += k;
                achou = true;
                break;
            }
            q += 8;
            p += 8;
        }
        if (!achou) { // the last bytes, fewer than eight, as one word (zeros are no delimiter)
            const auto resto = std::size_t(fim - q);
            const std::uint64_t palavra = PalavraCurta(q, resto);
            // This eight-byte store can pass p + resto; the required room of twice the value plus
            // 16 bytes covers it.
            std::memcpy(p, &palavra, 8);
            const std::uint64_t m = marcas<ComDobra>(palavra, padrao);
            if (m == 0)
                return p + resto;
            const int k = __builtin_ctzll(m) >> 3;
            q += k;
            p += k;
        }
        const auto b = static_cast<unsigned char>(*q);
        // marcas flags an ASCII byte only when it equals d, so a flagged byte below 0x80 is the
        // delimiter.
        if (b < 0x80) { // the delimiter, written twice
            *p++ = d;
            *p++ = d;
            ++q;
            continue;
        }
        // In UTF-8 mode, non-ASCII bytes pass through one at a time, and the word loop resumes
        // after each.
        if (emUtf8) {
            *p++ = *q++;
            continue;
        }
        // U+00A0 to U+00FF, the accented letters, are their own byte in the code page.
        if (fim - q >= 2 && (b == 0xC3 || b == 0xC2)) {
            const auto segundo = static_cast<unsigned char>(q[1]);
            // For example, "é" is C3 A9 and becomes A9 + 0x40 = 0xE9. C2 A0 to BF maps to its
            // second byte, while C2 80 to 9F goes to the table, because Windows-1252 uses 0x80 to
            // 0x9F for other characters.
            if ((segundo & 0xC0) == 0x80 && (b == 0xC3 || segundo >= 0xA0)) {
                *p++ = char(b == 0xC3 ? segundo + 0x40 : segundo);
                q += 2;
                continue;
            }
        }
        // The lead byte gives the sequence length; a continuation byte, C0, C1, or F5 and above
        // gives 0.
        const std::ptrdiff_t tamanho = b >= 0xC2 && b <= 0xDF   ? 2
                                       : b >= 0xE0 && b <= 0xEF ? 3
                                       : b >= 0xF0 && b <= 0xF4 ? 4
                                                                : 0;
        // A bad lead byte, a truncated sequence or a bad continuation byte abandons the value, and
        // what p already holds is left unfinished.
        if (tamanho == 0 || fim - q < tamanho)
            return nullptr;
        for (std::ptrdiff_t k = 1; k < tamanho; ++k)
            if ((static_cast<unsigned char>(q[k]) & 0xC0) != 0x80)
                return nullptr;
        std::size_t posicao = std::size_t(q - s.data());
        // ProximoCodigoUtf8 works on a copy of the position; q itself advances by tamanho below.
        const int byte = ByteCp1252(ProximoCodigoUtf8(s, posicao));
        foraDaPagina = foraDaPagina || byte < 0;
        *p++ = byte < 0 ? '?' : char(byte);
        q += tamanho;
    }
}

} // namespace

namespace {

// A value of at most 16 bytes with none that needs a look of its own (all ASCII, no
// delimiter d unless d is '\0') goes with one load and one store; false for any other.
// The load may read past the value's end, but never past the page the value starts in:
// memory is mapped a page at a time, so that cannot fault, and those bytes are ignored.
[[gnu::no_sanitize_address]] bool copiarCurto(std::string_view s, char d, char *&p)
{
    const std::size_t n = s.size();
    constexpr std::uintptr_t kPagina = 4096;
    // Values longer than 16 bytes, or starting in the last 15 bytes of a page (offset above 4080),
    // take the general path. An empty value counts as copied, with nothing written.
    if (n == 0 || n > 16 || (reinterpret_cast<std::uintptr_t>(s.data()) & (kPagina - 1)) > kPagina - 16)
        return n == 0;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data()));
    // Or-ing the equality mask sets the top bit of each delimiter byte, so one movemask catches
    // both non-ASCII bytes and delimiters.
    const __m128i especiais = d ? _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(d))) : bytes;
    // Only the value's own bytes count; n = 5 keeps bits 0 to 4, so bytes loaded past the end are
    // ignored.
    if (unsigned(_mm_movemask_epi8(especiais)) & ((1u << n) - 1))
        return false;
    // All 16 bytes are stored, but p advances only by n.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), bytes);
    p += n;
    return true;
}

} // namespace

char *EscreverValor(std::string_view utf8, bool emUtf8, char dobrar, char *p, bool &foraDaPagina)
{
    if (copiarCurto(utf8, dobrar, p))
        return p;
    // The separate instantiations keep the delimiter test out of the loop when nothing is doubled.
    return dobrar ? escrever<true>(utf8, emUtf8, dobrar, p, foraDaPagina)
                  : escrever<false>(utf8, emUtf8, '\0', p, foraDaPagina);
}

std::string_view SemBrancosFinais(std::string_view linha)
{
    // Codes up to 32 include space, tab, CR and LF. Bytes of multi-byte UTF-8 characters are all
    // above 0x7F, so no character is cut.
    while (!linha.empty() && static_cast<unsigned char>(linha.back()) <= 32)
        linha.remove_suffix(1);
    return linha;
}

CodificadorAnsi::CodificadorAnsi() : pagina_(PaginaDeCodigoAnsi()), cp1252_(ehCp1252(pagina_)) {}

bool CodificadorAnsi::cabe(std::string_view utf8) const
{
    // Pure ASCII returns at once. For other pages the whole text is encoded with QStringEncoder,
    // and only its error flag is used.
    std::size_t p = proximoNaoAscii(utf8, 0);
    if (p == utf8.size())
        return true;
    if (!cp1252_) {
        QStringEncoder codificador(pagina_.toLatin1().constData());
        (void)QByteArray(codificador(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
        return !codificador.hasError();
    }
    while (p < utf8.size()) {
        // Each call maps one non-ASCII character and moves p past it; proximoNaoAscii then skips
        // the ASCII run that follows.
        if (ByteCp1252(ProximoCodigoUtf8(utf8, p)) < 0)
            return false;
        p = proximoNaoAscii(utf8, p);
    }
    return true;
}

bool CodificadorAnsi::codificar(std::string_view utf8, std::string &destino) const
{
    std::size_t p = proximoNaoAscii(utf8, 0);
    // The ASCII prefix is identical in every code page this handles, so it is copied as is.
    destino.append(utf8.substr(0, p));
    if (p == utf8.size())
        return true;
    if (!cp1252_) {
        QStringEncoder codificador(pagina_.toLatin1().constData());
        const QByteArray bytes = codificador(QString::fromUtf8(utf8.data() + p, qsizetype(utf8.size() - p)));
        destino.append(bytes.constData(), std::size_t(bytes.size()));
        return !codificador.hasError();
    }
    bool coube = true;
    while (p < utf8.size()) {
        const int b = ByteCp1252(ProximoCodigoUtf8(utf8, p));
        coube = coube && b >= 0;
        // A miss does not stop the loop: destino still gets the whole text, with '?' in place of
        // each misfit.
        destino.push_back(b < 0 ? '?' : char(b));
        const std::size_t ascii = proximoNaoAscii(utf8, p);
        destino.append(utf8.substr(p, ascii - p));
        p = ascii;
    }
    return coube;
}

namespace {
// 4 MiB per block.
constexpr std::size_t kBlocoSaida = std::size_t(4) << 20;
}

SaidaGerada::SaidaGerada() = default;
SaidaGerada::~SaidaGerada() = default;
SaidaGerada::SaidaGerada(SaidaGerada &&) noexcept = default;
SaidaGerada &SaidaGerada::operator=(SaidaGerada &&) noexcept = default;

void SaidaGerada::limpar()
{
    atual_ = {};
    iniciosBlocos_ = {};
    tamanhos_ = {};
    tamanho_ = unidades_ = 0;
    guardados_.reset();
    // An empty output fits the code page.
    cabeNaPagina_ = true;
}

void SaidaGerada::guardarBloco()
{
    if (!guardados_) {
        guardados_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/plandora-saida-XXXXXX"));
        if (!guardados_->open())
            throw ErroGravacao(QStringLiteral("Não foi possível criar um arquivo temporário para a saída: %1")
                                   .arg(guardados_->errorString()));
    }
    // Seeking to the end each time is needed because bloco() moves the file position when it reads
    // back.
    if (!guardados_->seek(guardados_->size())
        || guardados_->write(atual_.data(), qint64(atual_.size())) != qint64(atual_.size()))
        throw ErroGravacao(
            QStringLiteral("Não foi possível gravar a saída no arquivo temporário: %1").arg(guardados_->errorString()));
    // clear() keeps the capacity for the next block.
    atual_.clear();
}

void SaidaGerada::acrescentar(std::string_view linha)
{
    const std::size_t ocupa = linha.size() + 1;
    // Line sizes are kept as uint32_t, so a line with its LF may not exceed 4 GB.
    if (ocupa > UINT32_MAX)
        throw ErroProcessamento(QStringLiteral("Uma linha da saída passa de 4 GB."));
    // A new block starts on the first line or when the line would not fit the capacity left.
    // Blocks then hold whole lines and never reallocate while being filled.
    if (iniciosBlocos_.empty() || atual_.capacity() - atual_.size() < ocupa) {
        if (!iniciosBlocos_.empty())
            guardarBloco();
        // A block starts at the total bytes written so far; after a first block of 4,194,300
        // bytes, the second starts at that offset.
        iniciosBlocos_.push_back(tamanho_);
        // The buffer is rebuilt only when it is too small for the line, or when an earlier
        // oversized line left more than 8 MiB reserved.
        if (atual_.capacity() < std::max(kBlocoSaida, ocupa) || atual_.capacity() > 2 * kBlocoSaida) {
            atual_ = {};
            atual_.reserve(std::max(kBlocoSaida, ocupa));
        }
    }
    tamanhos_.push_back(uint32_t(ocupa));
    atual_.append(linha);
    atual_.push_back('\n');
    tamanho_ += ocupa;
    // Each line counts one unit for its LF; unidadesUtf16() drops the final one.
    unidades_ += UnidadesUtf16(linha) + 1;
    // Once a line misses the code page, later lines are not checked.
    if (cabeNaPagina_)
        cabeNaPagina_ = codificador_.cabe(linha);
}

std::string_view SaidaGerada::bloco(std::size_t k, std::string &buffer) const
{
    // The last block is atual_ itself and needs no file read.
    if (k + 1 == iniciosBlocos_.size())
        return atual_;
    const std::size_t inicio = iniciosBlocos_[k], tamanho = iniciosBlocos_[k + 1] - inicio;
    buffer.resize(tamanho);
    // The seek and the read share the file position, so both happen under the lock.
    const std::lock_guard trava(leitura_.mutex);
    if (!guardados_->seek(qint64(inicio)) || guardados_->read(buffer.data(), qint64(tamanho)) != qint64(tamanho))
        throw ErroGravacao(
            QStringLiteral("Não foi possível ler a saída do arquivo temporário: %1").arg(guardados_->errorString()));
    return buffer;
}

std::string_view SaidaGerada::pedaco(std::size_t k, std::string &buffer) const
{
    std::string_view texto = bloco(k, buffer);
    if (k + 1 == iniciosBlocos_.size())
        texto.remove_suffix(1); // the last line's LF
    return texto;
}

void SaidaGerada::paraCadaLinha(const std::function<void(std::string_view)> &linha) const
{
    std::string buffer;
    std::size_t i = 0;
    for (std::size_t k = 0; k < iniciosBlocos_.size(); ++k) {
        const std::string_view texto = bloco(k, buffer);
        // i runs on across blocks. Each line's size, LF included, steps p, and the substring drops
        // the LF.
        for (std::size_t p = 0; p < texto.size() && i < tamanhos_.size(); p += tamanhos_[i++])
            linha(texto.substr(p, tamanhos_[i] - 1));
    }
}

bool AcrescentarLinhaArquivo(std::string_view utf8, bool emUtf8, const CodificadorAnsi &codificador,
                             std::string &destino)
{
    const std::string_view aparada = SemBrancosFinais(utf8);
    if (emUtf8)
        destino.append(aparada);
    else if (!codificador.codificar(aparada, destino))
        return false;
    // CR LF follows every line, the last one included.
    destino += "\r\n";
    return true;
}

bool GravarArquivoTexto(const QString &caminho, const SaidaGerada &saida,
                        const std::function<void(int porMil)> &progresso)
{
    // One line that missed the code page makes the whole file UTF-8.
    const bool utf8 = !saida.cabeNaPaginaAnsi();
    ArquivoParaGravar arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw ErroGravacao(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(NomeArquivoLegivel(caminho), arquivo.errorString()));
    const CodificadorAnsi codificador;
    // The byte-order mark starts the buffer, so it is written with the first flush.
    std::string bytes = utf8 ? "\xEF\xBB\xBF" : "";
    bool gravou = true;
    const auto descarregar = [&] {
        // After a failed write, later writes are skipped; the failure is reported at the end.
        gravou = gravou && arquivo.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        bytes.clear();
    };
    // What was written goes unless committed, also when progresso throws.
    if (progresso)
        progresso(0);
    std::size_t escritas = 0;
    saida.paraCadaLinha([&](std::string_view linha) {
        AcrescentarLinhaArquivo(linha, utf8, codificador, bytes);
        ++escritas;
        // The buffer is flushed every 1 MiB, and progress follows each flush; 250 of 1,000 lines
        // gives 250.
        if (bytes.size() >= (1u << 20)) {
            descarregar();
            if (progresso)
                progresso(int(escritas * 1000 / saida.linhas()));
        }
    });
    descarregar();
    // The file is committed only after every write succeeded.
    if (!gravou || !arquivo.commit())
        throw ErroGravacao(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(NomeArquivoLegivel(caminho), arquivo.errorString()));
    return utf8;
}
