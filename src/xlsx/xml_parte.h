#pragma once
// One XML part of a workbook read as a stream of tokens: the part is expanded piece by
// piece into a QXmlStreamReader, never held whole.

#include "xlsx/pacote_zip.h"

#include <QXmlStreamReader>
#include <vector>

namespace xlsx {

class XmlParte {
public:
    XmlParte(const PacoteZip &pacote, const QString &parte);

    // Moves to the next start element, end element or text; false at the end of the
    // document. Throws ErroXls for malformed XML and for any document type declaration
    // (entities are refused, never expanded).
    bool proximo();
    QXmlStreamReader::TokenType tipo() const { return xml_.tokenType(); }
    bool inicio(QLatin1StringView nome) const
    {
        return tipo() == QXmlStreamReader::StartElement && xml_.name() == nome;
    }
    bool fim(QLatin1StringView nome) const { return tipo() == QXmlStreamReader::EndElement && xml_.name() == nome; }
    bool texto() const { return tipo() == QXmlStreamReader::Characters; }
    QStringView nome() const { return xml_.name(); }
    QStringView conteudo() const { return xml_.text(); }
    // The attribute of the current start element with this local name, whatever its
    // namespace (empty when absent).
    QStringView atributo(QLatin1StringView nome) const;
    const QString &nomeParte() const { return parte_->nome(); }
    uint64_t tamanho() const { return parte_->tamanho(); }

private:
    void alimentar();
    void contarAtributos(const char *dados, std::size_t n);
    std::unique_ptr<ParteZip> parte_;
    QXmlStreamReader xml_;
    mutable QXmlStreamAttributes atributos_;
    mutable bool atributosLidos_ = false;
    std::vector<char> buffer_;
    bool esgotada_ = false;
    // Where the bytes fed so far end: in text, in a tag, or in a quoted value (its quote).
    char estado_ = 't';
    int atributosDaMarca_ = 0;
};

// Attribute values as the workbook writes them.
bool valorVerdadeiro(QStringView valor); // "1" or "true"
int inteiro(QStringView valor, int padrao);
double numero(QStringView valor, double padrao);

} // namespace xlsx
