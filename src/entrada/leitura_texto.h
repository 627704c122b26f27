#pragma once
// Reading a text file: the whole file at once; a byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE; without one, bytes that are valid UTF-8 holding non-ASCII characters are
// taken as UTF-8 and anything else is decoded in the ANSI code page (PLANDORA_CODEPAGE,
// Windows-1252 by default). Lines end at CR LF, a lone LF or a lone CR; a break at the
// very end adds no empty last line.

#include <QString>
#include <QStringList>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// How a file's bytes were decoded: the code page, or UTF-8 with or without its byte-order
// mark, or UTF-16 (always with one).
enum class CodificacaoTexto {
    Ansi,
    Utf8,
    Utf8ComMarca,
    Utf16LE,
    Utf16BE
};

// The decoded text of a file, in UTF-8. Copies share the bytes.
class TextoArquivo {
public:
    TextoArquivo() = default;
    TextoArquivo(std::string bytes, std::size_t inicio, CodificacaoTexto codificacao = CodificacaoTexto::Utf8)
        : bytes_(std::make_shared<const std::string>(std::move(bytes))), inicio_(inicio), codificacao_(codificacao)
    {
    }
    std::string_view texto() const { return bytes_ ? std::string_view(*bytes_).substr(inicio_) : std::string_view(); }
    // The buffer texto() lies in, for a grid to point into (GridDados::adotarTexto).
    const std::shared_ptr<const std::string> &bytes() const { return bytes_; }
    QString paraQString() const;
    // The encoding the file was read in, for writing a file back the same way.
    CodificacaoTexto codificacao() const { return codificacao_; }

private:
    std::shared_ptr<const std::string> bytes_;
    std::size_t inicio_ = 0;
    CodificacaoTexto codificacao_ = CodificacaoTexto::Utf8;
};

class QFile;

// Throws ErroEntrada with a Portuguese message when the file cannot be read or decoded.
TextoArquivo LerArquivoTexto(const QString &caminho);

// Opens arquivo (named caminho) for reading, or throws ErroEntrada saying why not.
void AbrirParaLeitura(QFile &arquivo, const QString &caminho);

// Decodes raw file bytes by the rule above (exposed for tests), or in the encoding the
// user chose (CodificacaoLeitura()).
TextoArquivo DecodificarTexto(std::string bytes);

// Where the text starts in bytes that DecodificarTexto keeps as they are (UTF-8, after its
// byte-order mark if any, or ASCII in Windows-1252), so that they can be used where they
// lie; nullopt when it would decode them or refuse them.
std::optional<std::size_t> InicioDoTextoSemDecodificar(std::string_view bytes);

// The encoding a user chose for reading every text file from now on, for when the
// detection above guesses wrong: "UTF-8", "Windows-1252", "ISO-8859-1" or "UTF-16" (big
// endian only with its byte-order mark); an empty name or "Automática" detects again.
// A byte-order mark of the chosen encoding is skipped. Throws ErroEntrada for an
// unknown name. Set it before reading, not while files are read.
void DefinirCodificacaoLeitura(const QString &nome);
QString CodificacaoLeitura();
// The names DefinirCodificacaoLeitura knows, "Automática" first.
QStringList CodificacoesLeitura();

// Decodes bytes in the encoding named (one of CodificacoesLeitura(), empty for automatic).
TextoArquivo DecodificarTexto(std::string bytes, const QString &codificacao);

// Whether the start of a file looks binary rather than text: a NUL byte in its first
// 64 KB, unless a UTF-16 byte-order mark (or a chosen UTF-16) explains it.
bool PareceBinario(std::string_view inicio);
inline constexpr std::size_t kInicioExaminado = 64 * 1024;

// Appends the character c in UTF-8.
void AcrescentarUtf8(std::string &saida, char32_t c);

// Appends bytes of Windows-1252 to saida as UTF-8.
void AcrescentarDecodificadoCp1252(std::string &saida, std::string_view bytes);

// The refusal of a file that starts with the UTF-8 byte-order mark but holds bytes that
// are no UTF-8.
QString TextoMarcaUtf8SemUtf8();

// Whether the ANSI code page is Windows-1252 (the default).
bool PaginaDeCodigoEhCp1252();
// Whether the user chose an encoding for reading (CodificacaoLeitura() is not automatic).
bool LeituraEscolhida();

// How many UTF-16 code units a valid UTF-8 text decodes to (a QString's size): one per
// byte that starts a character, one more for a character outside the basic plane. Texts
// split anywhere add up.
std::size_t UnidadesUtf16(std::string_view utf8);

// The ANSI code page's name, from PLANDORA_CODEPAGE.
QString PaginaDeCodigoAnsi();

// UTF-8 text as the bytes of a file in the given encoding, its byte-order mark first when
// it has one. Throws ErroEntrada when a character has no place in the code page.
std::string CodificarTexto(std::string_view utf8, CodificacaoTexto codificacao);

// Calls linha(std::string_view) for every line of texto, in order; a callback that
// returns bool stops the walk by returning false.
template <typename Funcao>
void ParaCadaLinha(std::string_view texto, Funcao &&linha)
{
    const char *p = texto.data();
    const char *const fim = p + texto.size();
    const bool temCR = std::memchr(p, '\r', texto.size()) != nullptr;
    while (p < fim) {
        const char *quebra;
        if (!temCR) {
            quebra = static_cast<const char *>(std::memchr(p, '\n', std::size_t(fim - p)));
            if (!quebra)
                quebra = fim;
        } else {
            quebra = p;
            while (quebra < fim && *quebra != '\n' && *quebra != '\r')
                ++quebra;
        }
        const std::string_view atual(p, std::size_t(quebra - p));
        if constexpr (std::is_same_v<decltype(linha(atual)), bool>) {
            if (!linha(atual))
                return;
        } else {
            linha(atual);
        }
        if (quebra < fim && *quebra == '\r' && quebra + 1 < fim && quebra[1] == '\n')
            ++quebra;
        p = quebra + 1;
    }
}
