#pragma once
// One reading of an XML file, token by token, through QXmlStreamReader: the entity
// guards of entidades_xml.h, progress reports, and errors as ErroEntrada. Names keep their
// prefixes (namespaces are not resolved).

#include "texto_delimitado.h"

#include <QFile>
#include <QXmlStreamReader>
#include <string>

class FluxoXml {
public:
    FluxoXml(const QString &caminho, FuncaoProgresso progresso);

    // The next token. Throws ErroEntrada (the parser's message, line and column) when the
    // document is not well formed, and when its DTD breaks the entity rules.
    QXmlStreamReader::TokenType proximo();
    QXmlStreamReader &leitor() { return leitor_; }
    qint64 tamanhoArquivo() const { return tamanho_; }

private:
    QFile arquivo_;
    QXmlStreamReader leitor_;
    FuncaoProgresso progresso_;
    qint64 tamanho_ = 0;
    unsigned tokens_ = 0;
};

// Appends texto to destino in UTF-8 (a lone surrogate becomes U+FFFD).
void AcrescentarUtf8(std::string &destino, QStringView texto);
