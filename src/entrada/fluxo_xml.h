#pragma once
// One reading of an XML file, token by token, through QXmlStreamReader: the entity
// guards of entidades_xml.h, progress reports, and errors as ErroEntrada. Names keep their
// prefixes (namespaces are not resolved).

#include "entrada/atributos_xml.h"
#include "entrada/texto_delimitado.h"

#include <QFile>
#include <QXmlStreamReader>
#include <functional>
#include <string>

class FluxoXml {
public:
    FluxoXml(const QString &caminho, FuncaoProgresso progresso);

    // The next token. Throws ErroEntrada (what is wrong, line and column) when the document
    // is not well formed, when its DTD breaks the entity rules, and at a start tag with
    // more attributes than GuardaAtributosXml lets through.
    QXmlStreamReader::TokenType proximo();
    QXmlStreamReader &leitor() { return leitor_; }
    qint64 tamanhoArquivo() const { return tamanho_; }

    // A second reader of the same tokens: from now on acompanhante sees each token that
    // proximo() gives, before the caller does, with the reader standing on it; so one
    // reading of the file serves two purposes.
    using Acompanhante = std::function<void(QXmlStreamReader::TokenType)>;
    void acompanhar(Acompanhante acompanhante) { acompanhante_ = std::move(acompanhante); }

private:
    QFile arquivo_;
    GuardaAtributosXml guarda_{arquivo_};
    QXmlStreamReader leitor_;
    FuncaoProgresso progresso_;
    Acompanhante acompanhante_;
    qint64 tamanho_ = 0;
    unsigned tokens_ = 0;
};

// Appends texto to destino in UTF-8 (a lone surrogate becomes U+FFFD).
void AcrescentarUtf8(std::string &destino, QStringView texto);
