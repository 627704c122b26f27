#pragma once
// Delimited text into a GridDados: the delimiter is detected from the first two lines,
// every line becomes one grid row from row 1, every field one column from column 1.

#include "grade/grid_dados.h"
#include "entrada/leitura_texto.h"
#include "nucleo/texto_ascii.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The candidates, in the order ties are broken.
inline constexpr std::string_view kCandidatosDelimitador = ",;#\t|@*-+&";

// More fields than this in one line is refused: the grid would need gigabytes for it.
inline constexpr std::size_t kMaximoCamposPorLinha = 1'000'000;

// The most cells a grid loaded from a text of this many bytes may have: it is as wide as
// its widest line on every row, and a few cells per byte is as far as text that is merely
// ragged goes (one very wide line among many short ones would make it huge).
std::size_t MaximoCelulasDoTexto(std::size_t bytes);

// The delimiter chosen for a file whose first lines are linha1 and linha2 (empty when
// the file has one line), or '\0' when no candidate occurs in either.
char DetectarDelimitador(std::string_view linha1, std::string_view linha2);

// The same for a whole text, from its first two lines.
char DetectarDelimitadorDoTexto(std::string_view texto);

// The first d in texto, or npos. (Inline: it runs once a field.)
// Fields are short: rather than a library call per field, look at 16 bytes at a time for
// a byte equal to d, then 8 (the "has a zero byte" trick on the bytes xor d; the lowest
// flag found is the first match).
inline std::size_t AcharDelimitador(std::string_view texto, char d)
{
    constexpr std::uint64_t kUns = 0x0101010101010101ull, kAltos = 0x8080808080808080ull;
    const __m128i procurado = _mm_set1_epi8(d);
    std::size_t i = 0;
    for (; i + 16 <= texto.size(); i += 16) {
        const __m128i bloco = _mm_loadu_si128(reinterpret_cast<const __m128i *>(texto.data() + i));
        if (const int iguais = _mm_movemask_epi8(_mm_cmpeq_epi8(bloco, procurado)))
            return i + std::size_t(__builtin_ctz(unsigned(iguais)));
    }
    const std::uint64_t padrao = kUns * static_cast<unsigned char>(d);
    for (; i + 8 <= texto.size(); i += 8) {
        std::uint64_t bloco;
        std::memcpy(&bloco, texto.data() + i, 8);
        bloco ^= padrao;
        const std::uint64_t zeros = (bloco - kUns) & ~bloco & kAltos;
        if (zeros)
            return i + std::size_t(__builtin_ctzll(zeros) >> 3);
    }
    for (; i < texto.size(); ++i)
        if (texto[i] == d)
            return i;
    return std::string_view::npos;
}

// Where the quoted field that starts before resto closes: at the last quote of a run of
// odd length followed by another character, or at a quote that is the last character;
// npos when it never closes.
std::size_t AspasDeFechamento(std::string_view resto);

// Where a record of delimited text ends. A field that opens with a double quote runs
// across line breaks until its closing quote (AspasDeFechamento), so one record may span
// several lines; a quote that never closes in the whole text spans nothing: its record
// ends with the line the quote opened on, which DivisorCampos then reads as one line.
struct LimiteRegistro {
    std::size_t fim;     // the line break that ends the record, or the end of the text
    std::size_t proximo; // where the next record starts
    std::size_t aspasAbertas = std::string_view::npos; // the quote that never closes, if any
};

// Whether a line read from its start leaves no quoted field open at its end, so that it
// is a record by itself; fimDoTexto: nothing follows it, where a run of quotes always
// closes. Only its quotes are looked at: one opens a field after a delimiter (or at the
// start), a run of odd length closes it.
inline bool LinhaFechaAspas(std::string_view linha, char delimitador, bool fimDoTexto)
{
    const char *const inicio = linha.data();
    const char *const fim = inicio + linha.size();
    const char *q = inicio;
    bool dentro = false;
    while (q < fim && (q = static_cast<const char *>(std::memchr(q, '"', std::size_t(fim - q)))) != nullptr) {
        if (!dentro) {
            const bool abre = q == inicio || (delimitador != '\0' && q[-1] == delimitador);
            ++q;
            if (!abre)
                continue; // an ordinary character inside an unquoted field
            dentro = true;
        }
        // Inside: the run of quotes from q closes the field when its length is odd (or at
        // the end of the text); an even run is escaped quotes.
        const char *depois = q;
        while (depois < fim && *depois == '"')
            ++depois;
        if (depois == q)
            continue; // the opening quote was followed by another character
        if ((depois - q) % 2 == 1 || (depois == fim && fimDoTexto))
            dentro = false;
        q = depois;
    }
    return !dentro;
}

// The record of texto that starts at inicio (the start of a line); fimDaLinha, where that
// line ends, when the caller knows it.
LimiteRegistro LimiteDoRegistro(std::string_view texto, std::size_t inicio, char delimitador,
                                std::size_t fimDaLinha = std::string_view::npos);

// Calls registro(texto, aspasAbertas) for every record of texto, in order, with
// aspasAbertas the position in texto of a quote that never closes (npos when none); a
// callback that returns bool stops the walk by returning false. A line without a double
// quote is a record by itself, as are all lines of a text without one.
template <typename Funcao>
void ParaCadaRegistro(std::string_view texto, char delimitador, Funcao &&registro)
{
    const char *const base = texto.data();
    const auto chamar = [&](std::string_view atual, std::size_t aspas) {
        if constexpr (std::is_same_v<decltype(registro(atual, aspas)), bool>)
            return registro(atual, aspas);
        else
            return registro(atual, aspas), true;
    };
    if (texto.empty())
        return;
    if (std::memchr(base, '"', texto.size()) == nullptr) {
        ParaCadaLinha(texto, [&](std::string_view linha) { return chamar(linha, std::string_view::npos); });
        return;
    }
    std::size_t p = 0;
    const bool temCR = std::memchr(base, '\r', texto.size()) != nullptr;
    while (p < texto.size()) {
        std::size_t quebra;
        if (!temCR) {
            const void *lf = std::memchr(base + p, '\n', texto.size() - p);
            quebra = lf ? std::size_t(static_cast<const char *>(lf) - base) : texto.size();
        } else {
            quebra = p;
            while (quebra < texto.size() && texto[quebra] != '\n' && texto[quebra] != '\r')
                ++quebra;
        }
        std::size_t fim = quebra, proximo = quebra >= texto.size() ? quebra : DepoisDaQuebra(texto, quebra),
                    aspas = std::string_view::npos;
        if (std::memchr(base + p, '"', quebra - p) != nullptr
            && !LinhaFechaAspas(texto.substr(p, quebra - p), delimitador, quebra >= texto.size())) {
            const LimiteRegistro limite = LimiteDoRegistro(texto, p, delimitador, quebra);
            fim = limite.fim, proximo = limite.proximo, aspas = limite.aspasAbertas;
        }
        if (!chamar(texto.substr(p, fim - p), aspas))
            return;
        p = proximo;
    }
}

// How many records texto holds.
std::size_t ContarRegistros(std::string_view texto, char delimitador);

// "Aspas sem fechamento na linha N: ...", for a record read up to the end of the line its
// quote opened on (a text has one at most: such a quote has no quote after it that could
// open another field); linha counts from 1.
QString AvisoAspasSemFechamento(std::size_t linha);

// The number (from 1) of the line of texto that holds posicao.
std::size_t NumeroDaLinha(std::string_view texto, std::size_t posicao);

// Appends the quoted field campo to destino with every doubled quote undoubled.
void AcrescentarSemAspasDobradas(std::string &destino, std::string_view campo);

// Splits one line into its fields. A delimiter of '\0' makes the whole line one field.
// The views stay valid until the next call. Throws ErroEntrada past kMaximoCamposPorLinha.
class DivisorCampos {
public:
    // When the whole text has no vertical tab, lines need not be searched for one.
    void semTabulacaoVertical() { podeTerVT_ = false; }
    const std::vector<std::string_view> &dividir(std::string_view linha, char delimitador);

private:
    void guardar(std::string_view campo, bool desdobrarAspas, bool linhaTemVT);
    std::vector<std::string_view> campos_;
    // Rewritten fields go one after another into reescritos_; their views are made only
    // once the line is done, since the buffer may move while it grows.
    std::string reescritos_;
    struct Reescrito {
        std::size_t campo, inicio, tamanho;
    };
    std::vector<Reescrito> pendentes_;
    bool podeTerVT_ = true;
};

// Reads the file at caminho into grade from row 1 and column 1, a record a row. It neither
// clears the grid nor resets its counts first. Returns notices for the user (records
// whose quote never closes). Throws ErroEntrada ("File is empty" for no lines, or a grid
// of more than a few cells per byte of the file, naming its widest line).
QStringList CarregarTextoDelimitado(GridDados &grade, const QString &caminho);

// Told now and then how far a long fill has got, in thousandths.
using FuncaoProgresso = std::function<void(int porMil)>;

// The same on a text already read (UTF-8).
QStringList CarregarTextoDelimitadoDeTexto(GridDados &grade, std::string_view texto, const FuncaoProgresso &progresso = {});

// The same on a file's text, which the grid then shares instead of copying its fields.
// A delimitador given is used instead of the one the first lines suggest.
QStringList CarregarTextoDelimitadoDeArquivo(GridDados &grade, const TextoArquivo &arquivo,
                                             const FuncaoProgresso &progresso = {},
                                             std::optional<char> delimitador = std::nullopt);
