#pragma once
// File names as the file system holds them: bytes, UTF-8 on today's systems but not
// always (a name written in Latin-1 by an old system). The bytes of a name that are no
// UTF-8 travel inside a QString as the code points U+DC80 to U+DCFF, one per byte, so that
// the file can still be opened, and named again, by exactly those bytes.

#include <QByteArray>
#include <QString>

// The name for bytes (a command-line argument, a folder entry).
QString NomeArquivoDeBytes(const QByteArray &bytes);
// The bytes of such a name; UTF-8 for every other character.
QByteArray BytesDoNomeArquivo(const QString &nome);

// The bytes of a path for the system's calls: as BytesDoNomeArquivo, and a part of it that
// reads U+FFFD where its bytes are no UTF-8 (as Qt's file dialogs list such names) and that
// names no entry as it is takes the bytes of the one entry of its folder that reads so.
QByteArray BytesDoCaminho(const QString &caminho);

// The name as a message shows it: U+FFFD for each byte that is no UTF-8.
QString NomeArquivoLegivel(const QString &nome);

// Whether something (a file, a folder) is at caminho, a symbolic link followed.
bool ExisteNoCaminho(const QString &caminho);
