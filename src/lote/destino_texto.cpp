/*
 * Carries the engine's text output through a QIODevice. On each write it can drop a leading UTF-8
 * byte-order mark, recode UTF-8 to Windows-1252 or ISO-8859-1, turn CR LF into LF, and hold the
 * first bytes back before they reach the target. writeData feeds recodificar or passar,
 * recodificar hands its result to passar, and passar hands its result to emitir; emitir and
 * concluir are the only methods that write to alvo_. A character or a CR cut by the end of a
 * write, and the held bytes, stay in members between writes, so concluir must follow the last
 * write.
 */
#include "lote/destino_texto.h"

#include "entrada/cp1252.h"

#include <cstring>

namespace {

// The three bytes EF BB BF of the UTF-8 byte-order mark.
constexpr char kMarcaUtf8[] = "\xEF\xBB\xBF";

// How many bytes the UTF-8 character that starts with b takes.
std::size_t tamanhoDoCaractere(unsigned char b) { return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1; }

} // namespace

DestinoTexto::DestinoTexto(QIODevice &alvo, Forma forma, qint64 reter) : alvo_(alvo), forma_(forma), reter_(reter) {}

qint64 DestinoTexto::writeData(const char *dados, qint64 tamanho)
{
    std::size_t n = std::size_t(tamanho);
    // The engine's byte-order mark, when one was not asked for.
    while (forma_.semMarca && marca_ < 3 && n > 0 && *dados == kMarcaUtf8[marca_]) {
        ++marca_;
        ++dados;
        --n;
    }
    // Once the start of the output has gone by, the mark is never looked for again.
    marca_ = 3;
    const bool ok = forma_.recodificarPara == CodificacaoSaida::Windows1252
                            || forma_.recodificarPara == CodificacaoSaida::Iso88591
                        ? recodificar(dados, n)
                        : passar(dados, n);
    // The full size is reported even when bytes were held or dropped, so QIODevice does not take
    // it as a short write; -1 marks an error.
    return ok ? tamanho : -1;
}

bool DestinoTexto::recodificar(const char *dados, std::size_t tamanho)
{
    buffer_.clear();
    std::string_view texto(dados, tamanho);
    // The lead byte kept from the last write gives the character's length, and only the missing
    // bytes are taken from this write.
    if (!incompleto_.empty()) {
        // The rest of the character a write cut.
        const std::size_t falta = tamanhoDoCaractere(static_cast<unsigned char>(incompleto_[0])) - incompleto_.size();
        const std::size_t tomados = std::min(falta, texto.size());
        incompleto_.append(texto.substr(0, tomados));
        texto.remove_prefix(tomados);
        // The character is still not complete, so it waits for the next write.
        if (tomados < falta)
            return true;
        std::string feito;
        feito.swap(incompleto_);
        // incompleto_ was emptied by the swap, so the recursive call recodes only this character
        // and does not loop.
        if (!recodificar(feito.data(), feito.size()))
            return false;
    }
    buffer_.clear();
    const bool latin1 = forma_.recodificarPara == CodificacaoSaida::Iso88591;
    std::size_t p = 0;
    while (p < texto.size()) {
        const auto b = static_cast<unsigned char>(texto[p]);
        if (b < 0x80) {
            buffer_.push_back(char(b));
            ++p;
            continue;
        }
        // The character runs past the end of the write, so it is kept for the next write; the
        // bytes already in buffer_ go out below.
        if (p + tamanhoDoCaractere(b) > texto.size()) {
            incompleto_.assign(texto.substr(p));
            break;
        }
        const char32_t c = ProximoCodigoUtf8(texto, p);
        // ISO-8859-1 keeps code points up to 0xFF as they are; Windows-1252 uses ByteCp1252. For
        // example é (U+00E9) becomes 0xE9 in both.
        const int byte = latin1 ? (c <= 0xFF ? int(c) : -1) : ByteCp1252(c);
        // The first character with no place stops the write, and nothing of this write is sent.
        if (byte < 0) {
            foraDaPagina_ = true;
            setErrorString(QStringLiteral("caractere fora da página de código"));
            return false;
        }
        buffer_.push_back(char(byte));
    }
    std::string saida;
    saida.swap(buffer_);
    return passar(saida.data(), saida.size());
}

bool DestinoTexto::passar(const char *dados, std::size_t tamanho)
{
    if (!forma_.lf)
        return emitir({dados, tamanho});
    // Each CR LF becomes LF, also when a write ends between the two.
    std::string_view texto(dados, tamanho);
    std::string feito;
    feito.reserve(tamanho + 1);
    // A CR left at the end of the previous write is emitted only when this write does not begin
    // with LF. For example "a\r" then "\nb" gives "a" then "\nb".
    if (crPendente_ && !texto.empty()) {
        if (texto.front() != '\n')
            feito.push_back('\r');
        crPendente_ = false;
    }
    while (!texto.empty()) {
        const std::size_t cr = texto.find('\r');
        if (cr == std::string_view::npos) {
            feito.append(texto);
            break;
        }
        feito.append(texto.substr(0, cr));
        // A CR that ends the write might be the first half of CR LF, so it is held.
        if (cr + 1 == texto.size()) {
            crPendente_ = true;
            break;
        }
        // A CR with no LF after it is kept.
        if (texto[cr + 1] != '\n')
            feito.push_back('\r');
        texto.remove_prefix(cr + 1);
    }
    return emitir(feito);
}

bool DestinoTexto::emitir(std::string_view bytes)
{
    // Output is held until its total passes reter_. With reter_ 4, "abc" is held, and "de" makes 5
    // bytes, so "abcde" is sent.
    if (!enviou_) {
        retido_.append(bytes);
        if (qint64(retido_.size()) <= reter_)
            return true;
        bytes = retido_;
        enviou_ = true;
    }
    const bool ok = alvo_.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    // Frees the memory of the held text once the first write has gone out.
    if (!retido_.empty())
        std::string().swap(retido_);
    if (!ok)
        setErrorString(alvo_.errorString());
    return ok;
}

bool DestinoTexto::concluir()
{
    // A CR still pending at the end had no LF after it, so it is real output.
    if (crPendente_) {
        crPendente_ = false;
        if (!emitir("\r"))
            return false;
    }
    if (!incompleto_.empty()) { // (the engine writes whole characters: never here)
        foraDaPagina_ = true;
        return false;
    }
    // Output that never grew past reter_ is sent here.
    if (!enviou_ && !retido_.empty()) {
        enviou_ = true;
        const bool ok = alvo_.write(retido_.data(), qint64(retido_.size())) == qint64(retido_.size());
        std::string().swap(retido_);
        if (!ok) {
            setErrorString(alvo_.errorString());
            return false;
        }
    }
    return true;
}
