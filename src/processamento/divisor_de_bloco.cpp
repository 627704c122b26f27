/*
 * Splits a block of delimited text into lines and fields with bitmaps. The constructor sets one
 * bit per byte, in 64-bit words, for the delimiter, the double quote, LF or CR, and optionally the
 * bytes JSON escapes. Whole 64-byte words are marked with SSE2 or AVX2, and the rest one byte at a
 * time. proxima finds the next set or clear bit; paraCadaIntervalo walks lines by the break bits,
 * percorrer walks a line's fields by the delimiter and quote bits, and fechamento finds a closing
 * quote past doubled ones. contar and paraCadaLinha build on these, sending long lines, or lines
 * with a vertical tab, to completo_.
 */
#include "processamento/divisor_de_bloco.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <immintrin.h>

namespace {

constexpr std::size_t kNenhum = std::string_view::npos;

// The first position in [de, ate) whose flag in mascara is up (down, with invertida), or ate.
// de is at most the block's size.
template <bool invertida>
std::size_t proxima(const uint64_t *mascara, std::size_t de, std::size_t ate)
{
    // The maps hold one word beyond the last byte, so mascara[de >> 6] can be read even when de
    // equals the block's size. Example: de = 70 reads word 1 shifted right by 6, so bit 0 of x is
    // byte 70.
    std::size_t w = de >> 6;
    // Most fields end in the word they start in.
    uint64_t x = (invertida ? ~mascara[w] : mascara[w]) >> (de & 63);
    // A flag in this word decides the answer; it is clamped to ate because the flag may lie past
    // the range, in the next line.
    if (x != 0)
        return std::min(ate, de + std::size_t(__builtin_ctzll(x)));
    if (de >= ate)
        return ate;
    // The last word that holds a position below ate; scanning stops there.
    const std::size_t ultima = (ate - 1) >> 6;
    do {
        if (++w > ultima)
            return ate;
        x = invertida ? ~mascara[w] : mascara[w];
    } while (x == 0);
    return std::min(ate, (w << 6) + std::size_t(__builtin_ctzll(x)));
}

// Where the flags of each whole 64-byte word go: the delimiter's, the quotes', the line
// breaks' (LF and CR) and, when especiais is not null, those of the bytes JSON escapes
// (0 to 31, the quote, the backslash).
struct Marcas {
    uint64_t *delimitadores, *aspas, *quebras, *especiais;
    void guardar(std::size_t w, uint64_t d, uint64_t q, uint64_t b, uint64_t e) const
    {
        delimitadores[w] = d;
        aspas[w] = q;
        quebras[w] = b;
        if (especiais)
            especiais[w] = e;
    }
};

// Fills the flags of the first palavras words of t, 16 bytes at a time; returns whether a
// vertical tab occurs in them.
bool marcarSse2(const char *t, std::size_t palavras, char delimitador, const Marcas &m)
{
    const __m128i d = _mm_set1_epi8(delimitador), aspa = _mm_set1_epi8('"'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r'), vt = _mm_set1_epi8('\v'), barra = _mm_set1_epi8('\\'),
                  espaco = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
    // movemask gives 16 bits, one per byte; the shift by 16*k puts each quarter in its place in
    // the word.
    const auto bits = [](__m128i x) { return uint64_t(unsigned(_mm_movemask_epi8(x))); };
    __m128i vts = zero;
    for (std::size_t w = 0; w < palavras; ++w) {
        uint64_t md = 0, mq = 0, mb = 0, me = 0;
        for (int k = 0; k < 4; ++k) {
            // Loads cover whole words only, so they never go past byte palavras*64, which is at
            // most n.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + w * 64 + std::size_t(k) * 16));
            const __m128i q = _mm_cmpeq_epi8(v, aspa);
            md |= bits(_mm_cmpeq_epi8(v, d)) << (16 * k);
            mq |= bits(q) << (16 * k);
            mb |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))) << (16 * k);
            // The vertical-tab matches are gathered over all vectors and tested once, after the
            // loop.
            vts = _mm_or_si128(vts, _mm_cmpeq_epi8(v, vt));
            if (m.especiais) { // bytes 0 to 31 are those below a space and not below zero, signed
                // The compare is signed, so bytes 0x80 to 0xFF read as negative and are left out.
                // 0x09 is flagged; 0xE9 is not.
                const __m128i controle = _mm_andnot_si128(_mm_cmplt_epi8(v, zero), _mm_cmplt_epi8(v, espaco));
                me |= bits(_mm_or_si128(_mm_or_si128(controle, q), _mm_cmpeq_epi8(v, barra))) << (16 * k);
            }
        }
        m.guardar(w, md, mq, mb, me);
    }
    return _mm_movemask_epi8(vts) != 0;
}

// The same 32 bytes at a time, on processors that have AVX2.
__attribute__((target("avx2"))) bool marcarAvx2(const char *t, std::size_t palavras, char delimitador, const Marcas &m)
{
    const __m256i d = _mm256_set1_epi8(delimitador), aspa = _mm256_set1_epi8('"'), lf = _mm256_set1_epi8('\n'),
                  cr = _mm256_set1_epi8('\r'), vt = _mm256_set1_epi8('\v'), barra = _mm256_set1_epi8('\\'),
                  espaco = _mm256_set1_epi8(' '), zero = _mm256_setzero_si256();
    __m256i vts = zero;
    for (std::size_t w = 0; w < palavras; ++w) {
        uint64_t md = 0, mq = 0, mb = 0, me = 0;
        for (int k = 0; k < 2; ++k) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + w * 64 + std::size_t(k) * 32));
            const __m256i q = _mm256_cmpeq_epi8(v, aspa);
            md |= uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, d)))) << (32 * k);
            mq |= uint64_t(unsigned(_mm256_movemask_epi8(q))) << (32 * k);
            mb |= uint64_t(unsigned(
                      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)))))
                  << (32 * k);
            vts = _mm256_or_si256(vts, _mm256_cmpeq_epi8(v, vt));
            if (m.especiais) {
                // cmpgt(zero, v) is v < 0 and cmpgt(espaco, v) is v < 32, the same 0-to-31 rule as
                // the SSE2 path.
                const __m256i controle = _mm256_andnot_si256(_mm256_cmpgt_epi8(zero, v), _mm256_cmpgt_epi8(espaco, v));
                me |= uint64_t(unsigned(_mm256_movemask_epi8(
                          _mm256_or_si256(_mm256_or_si256(controle, q), _mm256_cmpeq_epi8(v, barra)))))
                      << (32 * k);
            }
        }
        m.guardar(w, md, mq, mb, me);
    }
    return _mm256_movemask_epi8(vts) != 0;
}

// Read by each constructor; usarSoSse2(true) makes later blocks use the SSE2 path even on AVX2
// processors.
std::atomic<bool> soSse2{false};

} // namespace

void DivisorDeBloco::usarSoSse2(bool sim) { soSse2 = sim; }

// palavras_ is ceil(n/64) plus one word: n = 128 gives 3 words, the third all zero, for proxima to
// read at position n.
DivisorDeBloco::DivisorDeBloco(std::string_view bloco, char delimitador, bool comEspeciais)
    : bloco_(bloco), delimitador_(delimitador), palavras_((bloco.size() + 63) / 64 + 1),
      delimitadores_(new uint64_t[palavras_]), aspas_(new uint64_t[palavras_]), quebras_(new uint64_t[palavras_]),
      especiais_(comEspeciais ? new uint64_t[palavras_] : nullptr)
{
    const char *t = bloco.data();
    const std::size_t n = bloco.size();
    // Whole words by vectors, then the rest a byte at a time. A CR breaks a line wherever
    // it is (a block without one has no flag of it); no delimiter flags none.
    const bool avx2 = __builtin_cpu_supports("avx2") && !soSse2;
    const Marcas marcas{delimitadores_.get(), aspas_.get(), quebras_.get(), especiais_.get()};
    // n/64 whole words go to vectors. The byte loop fills the partial word and the extra word,
    // leaving zeros past n.
    std::size_t w = n / 64;
    temVT_ = avx2 ? marcarAvx2(t, w, delimitador, marcas) : marcarSse2(t, w, delimitador, marcas);
    // With a zero delimiter the vector code flagged NUL bytes, so those words are cleared; the
    // byte loop tests delimitador itself.
    if (!delimitador)
        std::fill_n(delimitadores_.get(), w, 0);
    for (; w < palavras_; ++w) {
        uint64_t md = 0, mq = 0, mb = 0, me = 0;
        for (std::size_t i = w * 64; i < n && i < (w + 1) * 64; ++i) {
            const uint64_t bit = uint64_t(1) << (i & 63);
            const auto c = static_cast<unsigned char>(t[i]);
            md |= delimitador && t[i] == delimitador ? bit : 0;
            mq |= c == '"' ? bit : 0;
            mb |= c == '\n' || c == '\r' ? bit : 0;
            // me is computed for every byte, but guardar stores it only when the special-byte map
            // exists.
            me |= c < 0x20 || c == '"' || c == '\\' ? bit : 0;
            temVT_ = temVT_ || c == '\v';
        }
        marcas.guardar(w, md, mq, mb, me);
    }
    // Lets completo_ skip its handling of vertical tabs when the block has none.
    if (!temVT_)
        completo_.semTabulacaoVertical();
}

// The range is [a, b). An empty range holds no special byte, and with no map the answer is false,
// so the field is not counted as clean.
inline bool DivisorDeBloco::semEspeciaisEntre(std::size_t a, std::size_t b) const
{
    if (!especiais_)
        return false;
    if (a == b)
        return true;
    const std::size_t ultimo = b - 1;
    if ((a >> 6) == (ultimo >> 6)) // most fields lie in one word
        return ((especiais_[a >> 6] >> (a & 63)) & (~uint64_t(0) >> (63 - (ultimo - a)))) == 0;
    return proxima<false>(especiais_.get(), a, b) == b;
}

bool DivisorDeBloco::inteiraAoDivisor(std::size_t p, std::size_t fim) const
{
    // Lines of at least kMaximoCamposPorLinha bytes, or with a vertical tab, go whole to the
    // general splitter.
    return fim - p >= kMaximoCamposPorLinha || (temVT_ && std::memchr(bloco_.data() + p, '\v', fim - p) != nullptr);
}

std::size_t DivisorDeBloco::fechamento(std::size_t a, std::size_t fim) const
{
    // Quotes come in runs. An even run is doubled quotes inside the field, and an odd run closes
    // the field at its last quote. In ab""c", the run of 2 is skipped and the single quote after c
    // closes.
    std::size_t i = proxima<false>(aspas_.get(), a, fim);
    while (i < fim) {
        const std::size_t depois = proxima<true>(aspas_.get(), i, fim);
        // A run of quotes that reaches fim closes at the line's last byte, whatever its length.
        if (depois == fim)
            return fim - 1;
        if ((depois - i) % 2 == 1)
            return depois - 1;
        i = proxima<false>(aspas_.get(), depois, fim);
    }
    // No closing run: percorrer then gives the rest of the line to one field.
    return kNenhum;
}

template <typename Funcao>
void DivisorDeBloco::paraCadaIntervalo(Funcao &&linha) const
{
    const std::size_t n = bloco_.size();
    std::size_t p = 0;
    while (p < n) {
        const std::size_t q = proxima<false>(quebras_.get(), p, n);
        linha(p, q);
        // CR LF advances by 2: "a\r\nb" gives q = 1, then p = 3. A break at the very end starts no
        // empty line, because the loop stops at p == n.
        p = q >= n ? n : (bloco_[q] == '\r' && q + 1 < n && bloco_[q + 1] == '\n' ? q + 2 : q + 1);
    }
}

template <typename Campo>
void DivisorDeBloco::percorrer(std::size_t p, std::size_t fim, Campo &&campo) const
{
    const char *t = bloco_.data();
    for (;;) {
        const std::size_t posD = proxima<false>(delimitadores_.get(), p, fim);
        // When p has reached fim, no field is emitted, so a delimiter ending the line adds no
        // empty last field.
        const auto ultimo = [&] { // the last field: a quoted one loses its quotes
            if (p < fim && t[p] == '"')
                campo(p + 1, fim > p + 1 && t[fim - 1] == '"' ? fim - 1 : fim, true);
            else if (p < fim)
                campo(p, fim, false);
        };
        if (posD == fim)
            return ultimo();
        if (t[p] != '"') {
            campo(p, posD, false);
            p = posD + 1;
            continue;
        }
        const std::size_t fecha = fechamento(p + 1, fim);
        if (fecha == kNenhum) // a quote never closed keeps the rest of the line
            return ultimo();
        campo(p + 1, fecha, true);
        // Bytes between the closing quote and the next delimiter are dropped.
        const std::size_t proximo = proxima<false>(delimitadores_.get(), fecha + 1, fim);
        // A closing quote with no delimiter after it ends the line.
        if (proximo == fim)
            return;
        p = proximo + 1;
    }
}

DivisorDeBloco::Contagem DivisorDeBloco::contar()
{
    Contagem contagem;
    paraCadaIntervalo([&](std::size_t p, std::size_t fim) {
        ++contagem.linhas;
        // Quotes are checked only until the first line found that leaves a quote open, so one such
        // line marks the whole block.
        if (!contagem.registroNaoELinha && proxima<false>(aspas_.get(), p, fim) < fim)
            contagem.registroNaoELinha = !LinhaFechaAspas(bloco_.substr(p, fim - p), delimitador_, fim == bloco_.size());
        std::size_t campos = 0;
        // The same length limit as inteiraAoDivisor, so counts agree with what paraCadaLinha
        // produces for long lines.
        if (fim - p >= kMaximoCamposPorLinha)
            campos = completo_.dividir(bloco_.substr(p, fim - p), delimitador_).size();
        else
            percorrer(p, fim, [&campos](std::size_t, std::size_t, bool) { ++campos; });
        contagem.maisCampos = std::max(contagem.maisCampos, campos);
    });
    return contagem;
}

void DivisorDeBloco::paraCadaLinha(const std::function<void(const std::vector<std::string_view> &)> &linha)
{
    paraCadaIntervalo([&](std::size_t p, std::size_t fim) {
        if (inteiraAoDivisor(p, fim)) {
            const std::vector<std::string_view> &campos = completo_.dividir(bloco_.substr(p, fim - p), delimitador_);
            // Fields from completo_ are all marked not clean, since the special-byte map is not
            // consulted for them.
            limpos_.assign(campos.size(), 0);
            linha(campos);
            return;
        }
        campos_.clear();
        limpos_.clear();
        reescritos_.clear();
        // Reserving the line's length means later appends never reallocate, so views already taken
        // into reescritos_ stay valid for the rest of the line.
        reescritos_.reserve(fim - p); // undoubled fields are shorter than the line: no move
        percorrer(p, fim, [&](std::size_t a, std::size_t b, bool citado) {
            const std::string_view campo(bloco_.data() + a, b - a);
            // An unquoted field, or a quoted one with no quote inside, stays a view into the
            // block, with its JSON-clean flag.
            if (!citado || proxima<false>(aspas_.get(), a, b) == b) {
                campos_.push_back(campo);
                limpos_.push_back(semEspeciaisEntre(a, b));
                return;
            }
            const std::size_t inicio = reescritos_.size();
            // Doubled quotes are collapsed into reescritos_; such a field is marked not clean.
            AcrescentarSemAspasDobradas(reescritos_, campo);
            campos_.push_back(std::string_view(reescritos_).substr(inicio));
            limpos_.push_back(0);
        });
        // The views last only for this call: the vectors are cleared at the next line.
        linha(std::as_const(campos_));
    });
}
