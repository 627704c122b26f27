#pragma once
// Guards against XML documents built to exhaust memory through entities, and against
// documents that point at other files. Nothing but the chosen file is ever read.
//
// - Parameter entities (declared and used inside the DTD) are refused before the parser
//   sees the DTD: the parser expands them while it reads the DTD, and a few hundred
//   kilobytes of them can make it build gigabytes.
// - Every general entity must expand (references inside it included) to at most four
//   times the length of its own reference, so no document can grow more than fourfold
//   however often it refers to its entities ("billion laughs" and its quadratic cousin).
// - External entities are refused: the parser never loads them, and a reference to one
//   would silently come out empty.

#include <QXmlStreamEntityDeclarations>

class QFile;

// Reads the start of arquivo (open for reading) up to its first element and throws
// ErroEntrada when its DTD uses parameter entities; then puts arquivo back at its start.
// The file is decoded every way the parser might decode it.
void VerificarPrologoXml(QFile &arquivo);

// Throws ErroEntrada when one of the DTD's entities breaks the rules above.
void VerificarEntidadesXml(const QXmlStreamEntityDeclarations &declaracoes);
