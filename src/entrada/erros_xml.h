#pragma once
// The parser's reasons for refusing a document, in Portuguese.

#include <QString>

class QXmlStreamReader;

// What is wrong with the document leitor stopped on, with the line and column where it
// stopped: "<reason> (linha L, coluna C)".
QString MensagemErroXml(const QXmlStreamReader &leitor);
