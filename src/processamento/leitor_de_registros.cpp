#include "processamento/leitor_de_registros.h"

#include <algorithm>
#include <cstring>

LeitorDeRegistros::LeitorDeRegistros(const FonteTexto &fonte, std::size_t janela)
    : fonte_(fonte), janela_(std::max<std::size_t>(1, janela))
{
    encher(janela_);
    while (!fim_ && !duasLinhasLidas())
        crescer();
    delimitador_ = DetectarDelimitadorDoTexto(buf_);
    std::optional<LimiteRegistro> primeiro;
    while (!(primeiro = registroEm(0, true)))
        crescer();
    primeiro_ = *primeiro;
}

void LeitorDeRegistros::encher(std::size_t ate)
{
    while (!fim_ && buf_.size() < ate) {
        const std::size_t pedidos = ate - buf_.size();
        cru_.resize(pedidos);
        const std::size_t lidos = fonte_.ler(lido_, cru_.data(), pedidos);
        lido_ += lidos;
        fonte_.acrescentarTexto(buf_, std::string_view(cru_.data(), lidos));
        fim_ = lidos < pedidos; // (fewer only at the end)
    }
}

// A record longer than what is held: twice as much, so that its bytes are read once.
void LeitorDeRegistros::crescer() { encher(buf_.size() + std::max(janela_, buf_.size())); }

// Whether the first two lines are whole in buf_, so that the delimiter they suggest is
// the one the whole text would.
bool LeitorDeRegistros::duasLinhasLidas() const
{
    const std::size_t primeira = buf_.find_first_of("\r\n");
    if (primeira == std::string::npos || primeira + 1 >= buf_.size())
        return false;
    return buf_.find_first_of("\r\n", DepoisDaQuebra(buf_, primeira)) != std::string::npos;
}

std::size_t LeitorDeRegistros::proximaQuebra(std::size_t p, bool temCR) const
{
    const char *const base = buf_.data();
    const std::size_t n = buf_.size();
    const void *lf = std::memchr(base + p, '\n', n - p);
    const std::size_t ate = lf ? std::size_t(static_cast<const char *>(lf) - base) : n;
    if (!temCR)
        return ate;
    const void *cr = std::memchr(base + p, '\r', ate - p);
    return cr ? std::size_t(static_cast<const char *>(cr) - base) : ate;
}

// The record at p as ParaCadaRegistro finds it in the whole text, or nullopt while what is
// held does not settle it: its line break may be a CR whose LF is still unread, a quote
// that has not closed yet may close further on.
std::optional<LimiteRegistro> LeitorDeRegistros::registroEm(std::size_t p, bool temCR, bool *ehLinha)
{
    const std::string_view t = buf_;
    const std::size_t n = t.size();
    const std::size_t quebra = proximaQuebra(p, temCR);
    if (quebra == n && !fim_)
        return std::nullopt;
    LimiteRegistro r{quebra, quebra < n ? DepoisDaQuebra(t, quebra) : n};
    if (std::memchr(t.data() + p, '"', quebra - p) != nullptr
        && !LinhaFechaAspas(t.substr(p, quebra - p), delimitador_, quebra >= n))
        r = LimiteDoRegistro(t, p, delimitador_, quebra);
    if (ehLinha)
        *ehLinha = r.fim == quebra;
    if (fim_)
        return r;
    if (r.fim >= n || (r.fim + 1 == n && t[r.fim] == '\r'))
        return std::nullopt;
    if (r.aspasAbertas != std::string_view::npos && !nuncaFecha(r.aspasAbertas))
        return std::nullopt;
    return r;
}

// Whether the quote at aspas, which does not close in what is held (which then does not
// end in a quote), never closes in the rest of the text: a run of quotes of odd length
// followed by another character, or any run at the very end, would close it. The rest is
// scanned without being held; a quote that closes makes its record read on to it.
bool LeitorDeRegistros::nuncaFecha(std::size_t aspas)
{
    const std::uint64_t onde = base_ + aspas;
    if (onde == nuncaFecha_ || onde == fechaAdiante_)
        return onde == nuncaFecha_;
    std::string pedaco(std::max<std::size_t>(janela_, 64 << 10), '\0');
    std::size_t corrida = 0;
    for (std::uint64_t posicao = lido_;;) {
        const std::size_t lidos = fonte_.ler(posicao, pedaco.data(), pedaco.size());
        posicao += lidos;
        if (lidos == 0) {
            (corrida > 0 ? fechaAdiante_ : nuncaFecha_) = onde;
            return corrida == 0;
        }
        for (std::size_t i = 0; i < lidos;) {
            if (pedaco[i] == '"') {
                ++corrida, ++i;
                continue;
            }
            if (corrida % 2 == 1) {
                fechaAdiante_ = onde;
                return false;
            }
            corrida = 0;
            const void *q = std::memchr(pedaco.data() + i, '"', lidos - i);
            i = q ? std::size_t(static_cast<const char *>(q) - pedaco.data()) : lidos;
        }
    }
}

// Where the last record wholly held ends (0: none is), and whether every record up to
// there is a line of its own.
std::size_t LeitorDeRegistros::corte(bool &registrosSaoLinhas)
{
    registrosSaoLinhas = true;
    const std::string_view t = buf_;
    const std::size_t n = t.size();
    const bool semAspas = std::memchr(t.data(), '"', n) == nullptr;
    if (n == 0 || (fim_ && semAspas))
        return n;
    const bool temCR = std::memchr(t.data(), '\r', n) != nullptr;
    if (semAspas) {
        // Every line is a record: up to the last line break that is surely whole.
        if (t[n - 1] == '\n')
            return n;
        const std::size_t quebra = t.substr(0, n - 1).find_last_of(temCR ? "\r\n" : "\n");
        return quebra == std::string_view::npos ? 0 : DepoisDaQuebra(t, quebra);
    }
    std::size_t p = 0;
    while (p < n) {
        bool ehLinha = true;
        const std::optional<LimiteRegistro> r = registroEm(p, temCR, &ehLinha);
        if (!r)
            break;
        registrosSaoLinhas = registrosSaoLinhas && ehLinha;
        if (r->aspasAbertas != std::string_view::npos && !aspas_)
            aspas_ = AspasAbertas{blocos_, ContarQuebras(t.substr(0, r->aspasAbertas))};
        p = r->proximo;
    }
    return p;
}

void LeitorDeRegistros::pularPrimeiro()
{
    const std::string_view primeiro = primeiroComQuebra();
    quebrasDoPrimeiro_ = ContarQuebras(primeiro);
    if (primeiro_.aspasAbertas != std::string_view::npos)
        aspas_ = AspasAbertas{-1, ContarQuebras(primeiro.substr(0, primeiro_.aspasAbertas))};
    buf_.erase(0, primeiro_.proximo);
    base_ += primeiro_.proximo;
    primeiro_ = {0, 0};
}

bool LeitorDeRegistros::proximoBloco(std::string &texto, bool &registrosSaoLinhas)
{
    texto.clear();
    registrosSaoLinhas = true;
    encher(janela_);
    if (buf_.empty() && blocos_ > 0)
        return false;
    std::size_t ate;
    while ((ate = corte(registrosSaoLinhas)) == 0 && !fim_)
        crescer();
    texto.assign(buf_, 0, ate);
    buf_.erase(0, ate);
    base_ += ate;
    ++blocos_;
    return true;
}

std::size_t ContarQuebras(std::string_view texto)
{
    std::size_t quebras = std::size_t(std::count(texto.begin(), texto.end(), '\n'));
    // A CR is a break of its own unless an LF follows it.
    for (const char *p = texto.data(), *fim = p + texto.size();
         (p = static_cast<const char *>(std::memchr(p, '\r', std::size_t(fim - p)))) != nullptr; ++p)
        quebras += p + 1 == fim || p[1] != '\n';
    return quebras;
}
