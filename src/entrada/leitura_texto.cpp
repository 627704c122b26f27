/*
 * Turns a file's bytes into a TextoArquivo holding UTF-8, and turns UTF-8 back into a file's
 * bytes. Reading detects the encoding in a fixed order: the UTF-8 byte-order mark, then the UTF-16
 * marks, then a UTF-8 check of the whole text, and finally the ANSI code page. An encoding the
 * user has chosen skips that detection. The choice sits in one function-local static that every
 * decoding call reads. Bytes that need no conversion stay in their buffer and only an offset past
 * the mark is stored. UTF-8 checks on large texts run in parallel parts.
 */
#include "entrada/leitura_texto.h"

#include "entrada/nome_arquivo.h"

#include "entrada/classificacao_utf8.h"
#include "entrada/cp1252.h"
#include "entrada/erro_entrada.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace {

// Wraps the appending decoder so that it fills a fresh string.
std::string decodificarCp1252(std::string_view bytes)
{
    std::string saida;
    AcrescentarDecodificadoCp1252(saida, bytes);
    return saida;
}

using Utf8 = ClasseUtf8;

// The same on large texts, in as many parts as there are cores. Parts start at a byte that
// does not continue a character, so every valid character lies in one part.
Utf8 classificarUtf8EmPartes(std::string_view s)
{
    // At most one part per 8 MiB plus one, and at most one per core; max(1u, …) covers
    // hardware_concurrency returning 0. Example: 20 MiB on 8 cores gives 20/8 + 1 = 3 parts.
    const std::size_t partes =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), s.size() / (8 << 20) + 1);
    if (partes <= 1)
        return ClassificarUtf8(s);
    std::vector<std::size_t> inicios{0};
    for (std::size_t k = 1; k < partes; ++k) {
        std::size_t p = s.size() * k / partes;
        // Backs up over at most three continuation bytes (10xxxxxx), the most a UTF-8 character
        // has, so a part starts at a lead byte. It never goes back to or past the previous start,
        // so starts stay strictly increasing.
        for (int recuo = 0; recuo < 3 && p > inicios.back() && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80;
             ++recuo)
            --p;
        inicios.push_back(p);
    }
    inicios.push_back(s.size());
    // Parts 1..n-1 run on their own threads while part 0 is checked on this one; substr of a
    // string_view copies no bytes.
    std::vector<std::future<Utf8>> outras;
    for (std::size_t k = 1; k < partes; ++k)
        outras.push_back(
            std::async(std::launch::async, ClassificarUtf8, s.substr(inicios[k], inicios[k + 1] - inicios[k])));
    Utf8 tipo = ClassificarUtf8(s.substr(0, inicios[1]));
    // Any Invalido part makes the whole Invalido; otherwise any Valido part makes it Valido. The
    // result is Ascii only when every part is Ascii.
    for (auto &outra : outras) {
        const Utf8 t = outra.get();
        if (t == Utf8::Invalido || tipo == Utf8::Invalido)
            tipo = Utf8::Invalido;
        else if (t == Utf8::Valido)
            tipo = Utf8::Valido;
    }
    return tipo;
}

// A high surrogate followed by a low one is a pair and both are skipped; any other surrogate unit
// counts as unpaired, and the caller then refuses the text instead of converting it.
bool temSurrogateSolto(const QString &texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

std::string decodificarComQt(std::string_view bytes, const QString &codificacao)
{
    // Stateless: the whole input is decoded in one call, with no state carried between calls.
    QStringDecoder decodificador(codificacao.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decodificador.isValid())
        throw ErroEntrada(
            QStringLiteral("A página de código \"%1\" (PLANDORA_CODEPAGE) não é conhecida.").arg(codificacao));
    const QString texto = decodificador.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decodificador.hasError() || temSurrogateSolto(texto))
        throw ErroEntrada(QStringLiteral("O arquivo contém bytes que não são texto válido em %1.").arg(codificacao));
    const QByteArray utf8 = texto.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

// False when s is shorter than the mark, so short files never read past their end.
bool comeca(std::string_view s, std::initializer_list<unsigned char> marca)
{
    if (s.size() < marca.size())
        return false;
    std::size_t i = 0;
    for (unsigned char b : marca)
        if (static_cast<unsigned char>(s[i++]) != b)
            return false;
    return true;
}

// Only these two spellings, in any letter case, select the built-in Windows-1252 table instead of
// Qt's codec.
bool ehCp1252(const QString &pagina)
{
    return pagina.compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0
           || pagina.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0;
}

// Unicode to Windows-1252, the reverse of decodificarCp1252.
std::string codificarCp1252(std::string_view utf8)
{
    // Each multi-byte character becomes one byte, so the output is never longer than the input and
    // one reservation is enough. ProximoCodigoUtf8 advances p past the character; a negative
    // ByteCp1252 means the character has no byte.
    std::string saida;
    saida.reserve(utf8.size());
    for (std::size_t p = 0; p < utf8.size();) {
        if (static_cast<unsigned char>(utf8[p]) < 0x80) {
            saida.push_back(utf8[p++]);
            continue;
        }
        const char32_t c = ProximoCodigoUtf8(utf8, p);
        const int b = ByteCp1252(c);
        if (b < 0)
            throw ErroEntrada(QStringLiteral("O caractere U+%1 não existe na página de código windows-1252.")
                                  .arg(uint(c), 4, 16, QLatin1Char('0')));
        saida.push_back(char(b));
    }
    return saida;
}

std::string codificarComQt(std::string_view utf8, const QString &codificacao)
{
    QStringEncoder codificador(codificacao.toLatin1().constData(), QStringEncoder::Flag::Stateless);
    if (!codificador.isValid())
        throw ErroEntrada(
            QStringLiteral("A página de código \"%1\" (PLANDORA_CODEPAGE) não é conhecida.").arg(codificacao));
    const QByteArray bytes = codificador.encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    if (codificador.hasError())
        throw ErroEntrada(QStringLiteral("O texto tem caracteres que não existem em %1.").arg(codificacao));
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

// One to four bytes chosen by range, with no check for surrogates or values above U+10FFFF.
// Example: U+00E9 (233) is below 0x800, so it gives 0xC0|(233>>6)=0xC3 and 0x80|(233&0x3F)=0xA9.
void AcrescentarUtf8(std::string &saida, char32_t c)
{
    if (c < 0x80) {
        saida.push_back(char(c));
    } else if (c < 0x800) {
        saida.push_back(char(0xC0 | (c >> 6)));
        saida.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        saida.push_back(char(0xE0 | (c >> 12)));
        saida.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        saida.push_back(char(0x80 | (c & 0x3F)));
    } else {
        saida.push_back(char(0xF0 | (c >> 18)));
        saida.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        saida.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        saida.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The extra eighth is room for bytes that grow to two or three UTF-8 bytes. Bytes 0x80–0x9F go
// through kCp1252Altos; bytes 0xA0–0xFF keep their own value as the code point.
void AcrescentarDecodificadoCp1252(std::string &saida, std::string_view bytes)
{
    saida.reserve(saida.size() + bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) {
        if (b < 0x80)
            saida.push_back(char(b));
        else
            AcrescentarUtf8(saida, b < 0xA0 ? kCp1252Altos[b - 0x80] : char32_t(b));
    }
}

QString TextoMarcaUtf8SemUtf8()
{
    return QStringLiteral("O arquivo começa com a marca de UTF-8 mas contém bytes que não são UTF-8 válido.");
}

bool PaginaDeCodigoEhCp1252() { return ehCp1252(PaginaDeCodigoAnsi()); }

// Counts per byte, so any split sums correctly. Example: "é" (C3 A9) counts 1, and a four-byte
// character (lead F0) counts 2.
std::size_t UnidadesUtf16(std::string_view utf8)
{
    std::size_t unidades = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        unidades += (b & 0xC0) != 0x80;
        unidades += b >= 0xF0;
    }
    return unidades;
}

// Read afresh on each call; when the variable is unset or blank it falls back to windows-1252.
QString PaginaDeCodigoAnsi()
{
    const QString definida = qEnvironmentVariable("PLANDORA_CODEPAGE").trimmed();
    return definida.isEmpty() ? QStringLiteral("windows-1252") : definida;
}

QString TextoArquivo::paraQString() const
{
    const std::string_view t = texto();
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

namespace {
// Empty means automatic detection. No lock guards it, so it must be set before files are read.
QString &codificacaoEscolhida()
{
    static QString nome;
    return nome;
}

const QString kAutomatica = QStringLiteral("Automática");

// The chosen encoding, whatever the file's bytes suggest.
TextoArquivo decodificarEscolhida(std::string bytes, const QString &codificacao)
{
    const std::string_view s = bytes;
    if (codificacao == QLatin1String("UTF-8")) {
        const bool marca = comeca(s, {0xEF, 0xBB, 0xBF});
        if (classificarUtf8EmPartes(s.substr(marca ? 3 : 0)) == Utf8::Invalido)
            throw ErroEntrada(QStringLiteral("O arquivo contém bytes que não são texto válido em UTF-8."));
        return TextoArquivo(std::move(bytes), marca ? 3 : 0,
                            marca ? CodificacaoTexto::Utf8ComMarca : CodificacaoTexto::Utf8);
    }
    if (codificacao == QLatin1String("UTF-16")) {
        const bool be = comeca(s, {0xFE, 0xFF});
        const bool marca = be || comeca(s, {0xFF, 0xFE});
        // An odd byte count cannot be whole UTF-16 units, so it is refused before decoding starts.
        if (s.size() % 2 != 0)
            throw ErroEntrada(QStringLiteral(
                "O arquivo está em UTF-16 mas tem um número ímpar de bytes: parece truncado ou corrompido."));
        return TextoArquivo(decodificarComQt(s.substr(marca ? 2 : 0), QLatin1String(be ? "UTF-16BE" : "UTF-16LE")), 0,
                            be ? CodificacaoTexto::Utf16BE : CodificacaoTexto::Utf16LE);
    }
    if (codificacao == QLatin1String("Windows-1252"))
        return TextoArquivo(decodificarCp1252(s), 0, CodificacaoTexto::Ansi);
    return TextoArquivo(decodificarComQt(s, codificacao), 0, CodificacaoTexto::Ansi);
}
} // namespace

QStringList CodificacoesLeitura()
{
    return {kAutomatica, QStringLiteral("UTF-8"), QStringLiteral("Windows-1252"), QStringLiteral("ISO-8859-1"),
            QStringLiteral("UTF-16")};
}

void DefinirCodificacaoLeitura(const QString &nome)
{
    // The unaccented spelling is accepted too. A match stores the list's own spelling, so "utf-16"
    // becomes "UTF-16", and the exact comparisons elsewhere in this file then hold.
    if (nome.isEmpty() || nome.compare(kAutomatica, Qt::CaseInsensitive) == 0
        || nome.compare(QLatin1String("Automatica"), Qt::CaseInsensitive) == 0) {
        codificacaoEscolhida().clear();
        return;
    }
    for (const QString &conhecida : CodificacoesLeitura())
        if (nome.compare(conhecida, Qt::CaseInsensitive) == 0) {
            codificacaoEscolhida() = conhecida;
            return;
        }
    throw ErroEntrada(QStringLiteral("Codificação desconhecida: \"%1\". Use uma destas: %2.")
                          .arg(nome, CodificacoesLeitura().join(QStringLiteral(", "))));
}

QString CodificacaoLeitura() { return codificacaoEscolhida(); }

bool LeituraEscolhida() { return !codificacaoEscolhida().isEmpty() && codificacaoEscolhida() != kAutomatica; }

// In UTF-16 every ASCII character has a zero byte, so a UTF-16 mark or a chosen UTF-16 excuses the
// NULs.
bool PareceBinario(std::string_view inicio)
{
    inicio = inicio.substr(0, kInicioExaminado);
    if (comeca(inicio, {0xFF, 0xFE}) || comeca(inicio, {0xFE, 0xFF})
        || codificacaoEscolhida() == QLatin1String("UTF-16"))
        return false;
    return inicio.find('\0') != std::string_view::npos;
}

TextoArquivo DecodificarTexto(std::string bytes) { return DecodificarTexto(std::move(bytes), codificacaoEscolhida()); }

// In the automatic order, valid UTF-8 and ASCII under Windows-1252 keep their bytes untouched,
// since ASCII is the same in both. Other text is decoded in the code page; for example "caf\xE9"
// is not UTF-8 and becomes "café" (C3 A9). ASCII under some other code page still goes through Qt.
TextoArquivo DecodificarTexto(std::string bytes, const QString &codificacao)
{
    if (!codificacao.isEmpty() && codificacao != kAutomatica)
        return decodificarEscolhida(std::move(bytes), codificacao);
    const std::string_view s = bytes;
    if (comeca(s, {0xEF, 0xBB, 0xBF})) {
        if (classificarUtf8EmPartes(s.substr(3)) == Utf8::Invalido)
            throw ErroEntrada(TextoMarcaUtf8SemUtf8());
        return TextoArquivo(std::move(bytes), 3, CodificacaoTexto::Utf8ComMarca);
    }
    const bool le = comeca(s, {0xFF, 0xFE});
    if (le || comeca(s, {0xFE, 0xFF})) {
        if (s.size() % 2 != 0)
            throw ErroEntrada(QStringLiteral(
                "O arquivo está em UTF-16 mas tem um número ímpar de bytes: parece truncado ou corrompido."));
        return TextoArquivo(decodificarComQt(s.substr(2), QLatin1String(le ? "UTF-16LE" : "UTF-16BE")), 0,
                            le ? CodificacaoTexto::Utf16LE : CodificacaoTexto::Utf16BE);
    }
    const Utf8 tipo = classificarUtf8EmPartes(s);
    if (tipo == Utf8::Valido)
        return TextoArquivo(std::move(bytes), 0, CodificacaoTexto::Utf8);
    const QString pagina = PaginaDeCodigoAnsi();
    const bool cp1252 = ehCp1252(pagina);
    if (cp1252 && tipo == Utf8::Ascii)
        return TextoArquivo(std::move(bytes), 0, CodificacaoTexto::Ansi);
    return TextoArquivo(cp1252 ? decodificarCp1252(s) : decodificarComQt(s, pagina), 0, CodificacaoTexto::Ansi);
}

// Repeats DecodificarTexto's tests in the same order and returns an offset only where that
// function would keep the bytes unchanged. The two must change together.
std::optional<std::size_t> InicioDoTextoSemDecodificar(std::string_view bytes)
{
    if (!codificacaoEscolhida().isEmpty() && codificacaoEscolhida() != kAutomatica)
        return std::nullopt;
    if (comeca(bytes, {0xEF, 0xBB, 0xBF}))
        return classificarUtf8EmPartes(bytes.substr(3)) == Utf8::Invalido ? std::nullopt
                                                                          : std::optional<std::size_t>(3);
    if (comeca(bytes, {0xFF, 0xFE}) || comeca(bytes, {0xFE, 0xFF}))
        return std::nullopt;
    const Utf8 tipo = classificarUtf8EmPartes(bytes);
    if (tipo == Utf8::Valido || (tipo == Utf8::Ascii && ehCp1252(PaginaDeCodigoAnsi())))
        return std::size_t(0);
    return std::nullopt;
}

// The byte-order mark goes first for Utf8ComMarca and both UTF-16 forms. Ansi uses the code page
// as PLANDORA_CODEPAGE names it now, not as it was when the file was read.
std::string CodificarTexto(std::string_view utf8, CodificacaoTexto codificacao)
{
    switch (codificacao) {
    case CodificacaoTexto::Utf8:
        return std::string(utf8);
    case CodificacaoTexto::Utf8ComMarca:
        return "\xEF\xBB\xBF" + std::string(utf8);
    case CodificacaoTexto::Utf16LE:
        return "\xFF\xFE" + codificarComQt(utf8, QStringLiteral("UTF-16LE"));
    case CodificacaoTexto::Utf16BE:
        return "\xFE\xFF" + codificarComQt(utf8, QStringLiteral("UTF-16BE"));
    case CodificacaoTexto::Ansi:
        break;
    }
    const QString pagina = PaginaDeCodigoAnsi();
    return ehCp1252(pagina) ? codificarCp1252(utf8) : codificarComQt(utf8, pagina);
}

// A folder is refused with its own message before open is tried.
void AbrirParaLeitura(QFile &arquivo, const QString &caminho)
{
    const CaminhoParaAbrir aberto(caminho); // a name that is no UTF-8 opens as well
    if (QFileInfo(aberto.caminho()).isDir())
        throw ErroEntrada(QStringLiteral("\"%1\" é uma pasta, não um arquivo.").arg(caminho));
    arquivo.setFileName(aberto.caminho());
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroEntrada(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
}

// The read loop repeats because read may return fewer bytes than asked. It stops at 0 or -1, and a
// short read with no error keeps what came and trims the buffer to that size.
TextoArquivo LerArquivoTexto(const QString &caminho)
{
    QFile arquivo;
    AbrirParaLeitura(arquivo, caminho);
    std::string bytes;
    const qint64 tamanho = arquivo.size();
    if (tamanho > 0) {
        bytes.resize(std::size_t(tamanho));
        qint64 lidos = 0;
        while (lidos < tamanho) {
            const qint64 n = arquivo.read(bytes.data() + lidos, tamanho - lidos);
            if (n <= 0)
                break;
            lidos += n;
        }
        if (lidos != tamanho && arquivo.error() != QFileDevice::NoError)
            throw ErroEntrada(
                QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
        bytes.resize(std::size_t(lidos));
    } else {
        // Files whose size is not known up front (pipes, /proc) are read to the end.
        const QByteArray tudo = arquivo.readAll();
        bytes.assign(tudo.constData(), std::size_t(tudo.size()));
    }
    return DecodificarTexto(std::move(bytes));
}
