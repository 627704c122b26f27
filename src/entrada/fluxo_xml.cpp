#include "fluxo_xml.h"

#include "entidades_xml.h"
#include "erro_entrada.h"
#include "leitura_texto.h"

FluxoXml::FluxoXml(const QString &caminho, FuncaoProgresso progresso) : progresso_(std::move(progresso))
{
    VerificarPrologoXml(caminho);
    AbrirParaLeitura(arquivo_, caminho);
    tamanho_ = arquivo_.size();
    leitor_.setNamespaceProcessing(false);
    leitor_.setDevice(&arquivo_);
}

QXmlStreamReader::TokenType FluxoXml::proximo()
{
    const QXmlStreamReader::TokenType tipo = leitor_.readNext();
    if (tipo == QXmlStreamReader::Invalid)
        throw ErroEntrada(QStringLiteral("%1 (linha %2, coluna %3)")
                              .arg(leitor_.errorString())
                              .arg(leitor_.lineNumber())
                              .arg(leitor_.columnNumber()));
    if (tipo == QXmlStreamReader::DTD)
        VerificarEntidadesXml(leitor_.entityDeclarations());
    if (progresso_ && (++tokens_ & 0xFFFF) == 0 && tamanho_ > 0)
        progresso_(int(arquivo_.pos() * 1000 / tamanho_));
    return tipo;
}

void AcrescentarUtf8(std::string &destino, QStringView texto)
{
    const char16_t *p = texto.utf16();
    const char16_t *const fim = p + texto.size();
    // In blocks, so a huge text never has room for three bytes per unit made at once.
    constexpr std::ptrdiff_t kBloco = 16384;
    while (p < fim) {
        const char16_t *const fimBloco = p + std::min(kBloco, fim - p);
        const std::size_t inicio = destino.size();
        destino.resize(inicio + std::size_t(fimBloco - p + 1) * 3); // +1: a pair may cross the block's end
        char *s = destino.data() + inicio;
        while (p < fimBloco) {
            const char32_t c = *p++;
            if (c < 0x80) {
                *s++ = char(c);
            } else if (c < 0x800) {
                *s++ = char(0xC0 | (c >> 6));
                *s++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF && p < fim && *p >= 0xDC00 && *p <= 0xDFFF) {
                const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *s++ = char(0xF0 | (u >> 18));
                *s++ = char(0x80 | ((u >> 12) & 0x3F));
                *s++ = char(0x80 | ((u >> 6) & 0x3F));
                *s++ = char(0x80 | (u & 0x3F));
            } else {
                const char32_t u = c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
                *s++ = char(0xE0 | (u >> 12));
                *s++ = char(0x80 | ((u >> 6) & 0x3F));
                *s++ = char(0x80 | (u & 0x3F));
            }
        }
        destino.resize(std::size_t(s - destino.data()));
    }
}
