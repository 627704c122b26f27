/*
 * Reads BIFF8 text. FluxoContinuado copies a record and its CONTINUE records into one byte vector
 * and remembers where each segment ends. Its readers walk that vector and track the current
 * segment, so a run of characters that crosses a boundary picks up the new segment's option byte.
 * stringUnicode reads one string through caracteres and then skips its formatting runs and
 * extended data, and lerTabelaStrings repeats it for the shared string table. lerStringSimples
 * decodes a string held in one record, and every overrun elsewhere throws through erroCorrompido.
 */
#include "xls/leitor_strings.h"

#include "xls/erro_xls.h"
#include "xls/leitor_fonte.h"

#include <QtEndian>
#include <cstring>

namespace xls {

// de16Bits copies the stored UTF-16LE bytes straight into QChar storage, which only matches on a
// little-endian host.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "16-bit characters are copied as they are stored");

// Always throws, so callers can treat each call as the end of their path.
void erroCorrompido(const QString &detalhe)
{
    throw ErroXls(QStringLiteral("O arquivo está truncado ou corrompido: %1.").arg(detalhe));
}

namespace {

QString de8Bits(const uint8_t *p, std::size_t n)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(p), qsizetype(n));
}

QString de16Bits(const uint8_t *p, std::size_t n)
{
    QString s(qsizetype(n), Qt::Uninitialized);
    // The caller must guarantee n * 2 readable bytes at p.
    std::memcpy(s.data(), p, n * 2);
    return s;
}

} // namespace

void FluxoContinuado::adicionarRegistroEContinuacoes(const RegistroBiff &registro, FonteRegistros &fonte)
{
    adicionar(registro.dados);
    RegistroBiff c;
    // The id is checked before proximo, so the first record that is not a CONTINUE (0x003C) stays
    // in fonte for its caller.
    while (fonte.idSeguinte() == 0x003C && fonte.proximo(c))
        adicionar(c.dados);
}

// Past the last recorded segment, the end of the data serves as the limit.
std::size_t FluxoContinuado::fimDoSegmento() const { return seg_ < limites_.size() ? limites_[seg_] : dados_.size(); }

uint8_t FluxoContinuado::u8()
{
    if (fim())
        erroCorrompido(QStringLiteral("um texto termina antes do fim"));
    // Moves seg_ up to pos_ when an earlier read ended exactly on a boundary; this is why a number
    // split across records reads through it.
    while (pos_ >= fimDoSegmento())
        ++seg_;
    return dados_[pos_++];
}

uint16_t FluxoContinuado::u16()
{
    const uint16_t a = u8();
    // The low byte comes first; each byte passes through u8, so both may come from different
    // segments.
    return uint16_t(a | (u8() << 8));
}

uint32_t FluxoContinuado::u32()
{
    const uint32_t a = u16();
    return a | (uint32_t(u16()) << 16);
}

void FluxoContinuado::pular(std::size_t n)
{
    if (n > restante())
        erroCorrompido(QStringLiteral("um texto termina antes do fim"));
    pos_ += n;
    // pos_ < dados_.size() leaves seg_ alone when the skip lands exactly on the end of the data.
    while (seg_ < limites_.size() && pos_ >= limites_[seg_] && pos_ < dados_.size())
        ++seg_;
}

QString FluxoContinuado::caracteres(std::size_t cch, bool altos)
{
    QString r;
    bool primeiro = true;
    while (cch > 0) {
        if (fim())
            erroCorrompido(QStringLiteral("um texto termina antes do fim"));
        if (pos_ >= fimDoSegmento()) {
            // Characters continued in a new record: it starts with their option byte.
            ++seg_;
            // The option byte is consumed here and is not counted in cch; only bit 0 (16-bit
            // characters) is used.
            altos = (dados_[pos_++] & 0x01) != 0;
            continue;
        }
        const std::size_t largura = altos ? 2 : 1;
        // With 10 16-bit characters and 7 bytes left in the segment, cabem is 3; the next pass
        // finds 1 byte, cabem 0, and throws.
        const std::size_t cabem = std::min(cch, (fimDoSegmento() - pos_) / largura);
        if (cabem == 0) // a 16-bit character cut in half by the record boundary
            erroCorrompido(QStringLiteral("um caractere de texto foi cortado"));
        const uint8_t *p = dados_.data() + pos_;
        pos_ += cabem * largura;
        // The whole string fits in the first segment, so no concatenation is needed.
        if (primeiro && cabem == cch)
            return altos ? de16Bits(p, cabem) : de8Bits(p, cabem); // the usual case
        r += altos ? de16Bits(p, cabem) : de8Bits(p, cabem);
        primeiro = false;
        cch -= cabem;
    }
    return r;
}

QString FluxoContinuado::stringUnicode(bool contagem16)
{
    const std::size_t cch = contagem16 ? u16() : u8();
    const uint8_t opcoes = u8();
    const bool altos = opcoes & 0x01, extendida = opcoes & 0x04, rica = opcoes & 0x08;
    // The header order is count, option byte, run count (bit 3), extension size (bit 2); after the
    // characters come 4 bytes per run and then the extension.
    const std::size_t runs = rica ? u16() : 0;
    const std::size_t tamanhoExt = extendida ? u32() : 0;
    QString texto = caracteres(cch, altos);
    if (runs || tamanhoExt) {
        const std::size_t pular_ = runs * 4 + tamanhoExt;
        if (pular_ > restante())
            erroCorrompido(QStringLiteral("a formatação de um texto passa do fim do registro"));
        // The skipped bytes may cross segment boundaries; unlike characters, they carry no option
        // byte there.
        pular(pular_);
    }
    return texto;
}

bool lerStringSimples(std::span<const uint8_t> d, std::size_t i, bool contagem16, QString &saida, std::size_t *fim)
{
    // The header is the count (1 or 2 bytes) plus the option byte.
    const std::size_t cabecalho = contagem16 ? 3 : 2;
    if (i + cabecalho > d.size())
        return false;
    const std::size_t cch = contagem16 ? lerU16(d, i) : d[i];
    const uint8_t opcoes = d[i + cabecalho - 1];
    const bool altos = opcoes & 0x01;
    std::size_t p = i + cabecalho;
    std::size_t runs = 0, ext = 0;
    if (opcoes & 0x08) {
        // lerU16 and lerU32 return 0 past the end; the p > d.size() test below rejects such a
        // string.
        runs = lerU16(d, p);
        p += 2;
    }
    if (opcoes & 0x04) {
        ext = lerU32(d, p);
        p += 4;
    }
    const std::size_t bytes = cch * (altos ? 2 : 1);
    // The subtraction avoids overflow in p + bytes.
    if (p > d.size() || bytes > d.size() - p)
        return false;
    saida = altos ? de16Bits(d.data() + p, cch) : de8Bits(d.data() + p, cch);
    if (fim)
        *fim = p + bytes + runs * 4 + ext;
    return true;
}

std::vector<QString> lerTabelaStrings(FluxoContinuado &sst)
{
    sst.u32(); // total references: not needed
    // After the total reference count comes the count of unique strings, which sets how many are
    // read.
    const std::size_t unicas = sst.u32();
    std::vector<QString> tabela;
    // The count comes from the file: reserve no more than the bytes could hold (3 per string).
    tabela.reserve(std::min(unicas, sst.restante() / 3 + 1));
    // Data that ends between strings yields a shorter table; data that ends inside a string throws
    // from stringUnicode.
    while (tabela.size() < unicas && !sst.fim() && sst.restante() > 0)
        tabela.push_back(sst.stringUnicode());
    return tabela;
}

} // namespace xls
