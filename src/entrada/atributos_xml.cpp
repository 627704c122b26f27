/*
 * Passes the bytes of a source device on unchanged while a small state machine walks them. The
 * machine counts the '=' signs inside each start tag and stops the stream once one tag holds more
 * than kMaximoAtributosXml. readData reads from origem_ and hands each piece to examinar. On
 * failure it records erro_ and returns 0, which the reader takes as the end of the data. examinar
 * keeps its state, the quote character, the subset flag and the line counters in members between
 * calls, so a construct split across two reads resumes where it stopped.
 */
#include "entrada/atributos_xml.h"

#include <algorithm>
#include <array>
#include <cstring>

GuardaAtributosXml::GuardaAtributosXml(QIODevice &origem) : origem_(origem)
{
    // Unbuffered so that each read of the parser reaches readData directly, with no read-ahead
    // held in QIODevice's own buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 GuardaAtributosXml::readData(char *dados, qint64 maximo)
{
    // After a tag has broken the limit, every later read yields 0 bytes, and atEnd agrees.
    if (!erro_.isEmpty())
        return 0;
    const qint64 lidos = origem_.read(dados, maximo);
    // A read error (-1) or the end of the source (0) is passed on as it is, and nothing is walked.
    if (lidos <= 0)
        return lidos;
    if (!examinar(dados, dados + lidos)) {
        erro_ = QStringLiteral("O elemento que começa na linha %L1 tem mais de %L2 atributos; "
                               "arquivos XML assim não são lidos.")
                    .arg(linhaEtiqueta_)
                    .arg(kMaximoAtributosXml);
        // The whole piece is withheld, including any bytes before the offending '=', so the parser
        // sees none of this read.
        return 0;
    }
    return lidos;
}

namespace {

// The bytes that matter inside a tag or a declaration.
constexpr auto kMarcacao = [] {
    // Inside tags and declarations, only these bytes can change the state; all other bytes are
    // skipped by a tight loop.
    std::array<bool, 256> tabela{};
    for (const unsigned char c : {'"', '\'', '>', '=', '['})
        tabela[c] = true;
    return tabela;
}();

} // namespace

// Resumes from the members, walks the piece and stores the state back, so the outcome does not
// depend on how the bytes are split into reads. Example: in '<a x="1" y="2">', '<' moves Texto to
// Menor and 'a' moves to Etiqueta with atributos 0. Each '=' outside quotes adds one, for 2 in
// all, and '>' goes back to Texto.
bool GuardaAtributosXml::examinar(const char *p, const char *fim)
{
    // The state lives in locals while the bytes are walked: the compiler need not reload
    // it after every byte read.
    const char *const inicio = p;
    const char *inicioEtiqueta = nullptr; // in these bytes; before them, linhaEtiqueta_ has it
    Estado estado = estado_;
    int repetidos = repetidos_, atributos = atributos_;
    bool ok = true;
    // Constructs that end while a DOCTYPE subset is open go back to Subconjunto rather than to
    // text. For example, '<!ENTITY ...>' inside [ ] does this.
    const auto fimDaConstrucao = [&] { estado = noSubconjunto_ ? Estado::Subconjunto : Estado::Texto; };
    while (p < fim) {
        if (estado == Estado::Texto) {
            // In text only '<' matters, so memchr jumps to it; if there is none, the rest of the
            // piece is text.
            p = static_cast<const char *>(std::memchr(p, '<', std::size_t(fim - p)));
            if (!p)
                break;
            estado = Estado::Menor;
            inicioEtiqueta = p++;
            continue;
        }
        if (estado == Estado::Aspas) {
            // The quote and the state to return to are members, so a value that runs past this
            // piece is finished in a later call; '=' and '>' inside it are not counted.
            const char *fecha = static_cast<const char *>(std::memchr(p, aspas_, std::size_t(fim - p)));
            if (!fecha)
                break;
            estado = depoisDasAspas_;
            p = fecha + 1;
            continue;
        }
        if (estado == Estado::Etiqueta || estado == Estado::Declaracao) {
            while (p < fim && !kMarcacao[static_cast<unsigned char>(*p)])
                ++p;
            if (p == fim)
                break;
        }
        const char c = *p++;
        if (c == '\0')
            continue; // the other half of an ASCII character in UTF-16
        switch (estado) {
        case Estado::Menor:
            if (c == '!') {
                estado = Estado::Exclamacao;
            } else if (c == '?') {
                estado = Estado::Instrucao;
                repetidos = 0;
            } else if (c == '/') {
                // End tags have no attributes, so they are walked like declarations, up to '>'.
                estado = Estado::Declaracao;
            } else {
                estado = Estado::Etiqueta;
                atributos = 0;
                --p; // the name's first character, or a '>' that ends it
            }
            break;
        case Estado::Exclamacao:
            if (c == '-') {
                estado = Estado::Traco;
            } else if (c == '[') {
                estado = Estado::Cdata;
                repetidos = 0;
            } else {
                estado = Estado::Declaracao;
                // Pushed back so that a quote, '[' or '>' right after "<!" is handled by
                // Declaracao.
                --p;
            }
            break;
        case Estado::Traco:
            // "<!-" that is not followed by a second '-' is treated as a declaration, up to its
            // '>'.
            estado = c == '-' ? Estado::Comentario : Estado::Declaracao;
            repetidos = 0;
            if (c != '-')
                --p;
            break;
        case Estado::Comentario:
        case Estado::Cdata:
            // Ends at two or more closing bytes followed by '>'. Example: "--->" counts 3 dashes
            // and then ends. In "-x->", 'x' resets the count, so its '>' comes after only 1 dash
            // and does not end the comment.
            if (c == '>' && repetidos >= 2)
                fimDaConstrucao();
            else
                repetidos = c == (estado == Estado::Comentario ? '-' : ']') ? repetidos + 1 : 0;
            break;
        case Estado::Instrucao:
            if (c == '>' && repetidos > 0)
                fimDaConstrucao();
            else
                repetidos = c == '?';
            break;
        case Estado::Subconjunto:
            if (c == ']') {
                // The rest of the DOCTYPE after ']' is a declaration again, and its '>' now leads
                // back to text.
                noSubconjunto_ = false;
                estado = Estado::Declaracao;
            } else if (c == '<') {
                estado = Estado::Menor;
            }
            break;
        case Estado::Declaracao:
        case Estado::Etiqueta:
            if (c == '"' || c == '\'') {
                aspas_ = c;
                depoisDasAspas_ = estado;
                estado = Estado::Aspas;
            } else if (c == '>') {
                fimDaConstrucao();
            } else if (c == '[' && estado == Estado::Declaracao) {
                noSubconjunto_ = true;
                estado = Estado::Subconjunto;
            } else if (c == '=' && estado == Estado::Etiqueta && ++atributos > kMaximoAtributosXml) {
                ok = false;
            }
            break;
        case Estado::Texto:
        case Estado::Aspas:
            break;
        }
        if (!ok)
            break;
    }
    estado_ = estado;
    repetidos_ = repetidos;
    atributos_ = atributos;
    // Lines are counted once per piece; the start of a tag that goes on into the next
    // piece, or that broke the limit, is placed now.
    if (inicioEtiqueta && (!ok || estado != Estado::Texto))
        linhaEtiqueta_ = linha_ + std::count(inicio, inicioEtiqueta, '\n');
    linha_ += std::count(inicio, fim, '\n');
    return ok;
}
