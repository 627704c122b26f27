/*
 * Splits out only the first quantos fields of a line, walking it field by field and stopping once
 * enough are taken, so the rest of a wide line is never scanned. Quoted fields lose their quotes,
 * and fields with doubled quotes are undoubled into reescritos_. Any line the walk does not take
 * goes whole to the DivisorCampos held in completo_.
 */
#include "processamento/divisor_inicial.h"

#include <cstring>

namespace {
constexpr std::size_t kNenhum = std::string_view::npos;
} // namespace

DivisorInicial::DivisorInicial(char delimitador, std::size_t quantos, bool podeTerVT)
    : delimitador_(delimitador), quantos_(quantos), podeTerVT_(podeTerVT)
{
    if (!podeTerVT)
        completo_.semTabulacaoVertical();
}

void DivisorInicial::guardarCitado(std::string_view campo)
{
    // A field with no doubled quote is kept as a view into the line itself; only a field with a
    // doubled quote costs a copy.
    if (AcharDelimitador(campo, '"') == kNenhum || campo.find("\"\"") == kNenhum) {
        campos_.push_back(campo);
        return;
    }
    const std::size_t inicio = reescritos_.size();
    AcrescentarSemAspasDobradas(reescritos_, campo);
    campos_.push_back(std::string_view(reescritos_).substr(inicio));
}

const std::vector<std::string_view> &DivisorInicial::dividir(std::string_view resto)
{
    const char d = delimitador_;
    if (!d || resto.size() >= kMaximoCamposPorLinha
        || (podeTerVT_ && std::memchr(resto.data(), '\v', resto.size()) != nullptr))
        return completo_.dividir(resto, d);
    campos_.clear();
    reescritos_.clear();
    reescritos_.reserve(resto.size()); // undoubled fields are shorter than the line
    while (campos_.size() < quantos_ && !resto.empty()) {
        const std::size_t posD = AcharDelimitador(resto, d);
        if (resto.front() != '"') {
            if (posD == kNenhum) {
                campos_.push_back(resto);
                break;
            }
            campos_.push_back(resto.substr(0, posD));
            resto.remove_prefix(posD + 1);
            continue;
        }
        const std::string_view aberto = resto.substr(1);
        // posD was searched from the opening quote, so it may fall inside the quotes and only
        // tells whether any delimiter follows; with none, the quoted field runs to the end of the
        // line and the search for its closing quote is skipped.
        const std::size_t fecha = posD == kNenhum ? kNenhum : AspasDeFechamento(aberto);
        if (fecha == kNenhum) { // the last field (or a quote never closed): its quotes come off
            std::string_view campo = aberto;
            if (!campo.empty() && campo.back() == '"')
                campo.remove_suffix(1);
            guardarCitado(campo);
            break;
        }
        // Example: for the line "a""b",c the closing quote is at 4 in aberto, a""b is kept
        // undoubled as a"b, and resto becomes c.
        guardarCitado(aberto.substr(0, fecha));
        const std::string_view depois = aberto.substr(fecha + 1);
        // Any text between the closing quote and the next delimiter is skipped, and with no
        // delimiter after it the loop ends.
        const std::size_t proximo = AcharDelimitador(depois, d);
        resto = proximo == kNenhum ? std::string_view() : depois.substr(proximo + 1);
    }
    return campos_;
}
