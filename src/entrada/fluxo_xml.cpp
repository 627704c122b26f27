/*
 * Reads an XML file one token at a time. The constructor opens the file, checks its prologue and
 * points the reader at guarda_, which wraps the file, rather than at the file itself. proximo()
 * then turns a parse failure into ErroEntrada, checks a DTD's entity declarations, reports
 * progress and passes each token to an attached acompanhante. AcrescentarUtf8 turns the reader's
 * UTF-16 text into UTF-8.
 */
#include "entrada/fluxo_xml.h"

#include "entrada/entidades_xml.h"
#include "entrada/erro_entrada.h"
#include "entrada/erros_xml.h"
#include "entrada/leitura_texto.h"

FluxoXml::FluxoXml(const QString &caminho, FuncaoProgresso progresso) : progresso_(std::move(progresso))
{
    AbrirParaLeitura(arquivo_, caminho);
    VerificarPrologoXml(arquivo_);
    tamanho_ = arquivo_.size();
    leitor_.setNamespaceProcessing(false);
    leitor_.setDevice(&guarda_);
}

QXmlStreamReader::TokenType FluxoXml::proximo()
{
    const QXmlStreamReader::TokenType tipo = leitor_.readNext();
    // A reason recorded by the guard is reported in place of the reader's own message.
    if (tipo == QXmlStreamReader::Invalid)
        throw ErroEntrada(guarda_.erro().isEmpty() ? MensagemErroXml(leitor_) : guarda_.erro());
    if (tipo == QXmlStreamReader::DTD)
        VerificarEntidadesXml(leitor_.entityDeclarations());
    // Once every 65536 tokens, progress is given in thousandths of the file's size: 50 MB reached
    // of 200 MB reports 250.
    if (progresso_ && (++tokens_ & 0xFFFF) == 0 && tamanho_ > 0)
        progresso_(int(arquivo_.pos() * 1000 / tamanho_));
    if (acompanhante_)
        acompanhante_(tipo);
    return tipo;
}

void AcrescentarUtf8(std::string &destino, QStringView texto)
{
    const char16_t *p = texto.utf16();
    const char16_t *const fim = p + texto.size();
    while (p < fim) {
        // A run of ASCII goes in at once.
        const char16_t *ascii = p;
        while (ascii < fim && *ascii < 0x80)
            ++ascii;
        if (ascii > p) {
            const std::size_t inicio = destino.size();
            destino.resize(inicio + std::size_t(ascii - p));
            std::copy(p, ascii, destino.begin() + std::ptrdiff_t(inicio));
            p = ascii;
            continue;
        }
        char32_t c = *p++;
        if (QChar::isHighSurrogate(c) && p < fim && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        AcrescentarUtf8(destino, c);
    }
}
