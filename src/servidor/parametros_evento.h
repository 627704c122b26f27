#pragma once
// The parameters of an event request: the query string's, and the members of the JSON
// object its body may be. The body is read from its file a part at a time, and the sent
// file (member FileSend, base64) decoded straight into a file of the caller's as it goes,
// so that neither the body nor the file is ever held whole in memory.

#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

struct ValorParametro {
    enum class Tipo {
        Texto,
        Numero, // texto holds the number as written
        Outro   // true, false, null, an object or an array
    };
    Tipo tipo = Tipo::Outro;
    QString texto;
};

struct ParametrosEvento {
    QList<QPair<QString, ValorParametro>> membros; // the body's, in order, FileSend aside
    QList<QPair<QString, QString>> consulta;
    bool arquivoNoCorpo = false; // FileSend was there (and, given a destination, decoded into it)
    qint64 tamanhoArquivo = 0;   // its decoded bytes

    // By name in any case: the body's value (the last of that name), else the query string's.
    std::optional<ValorParametro> valor(QStringView nome) const;
};

// Reads a JSON object from corpo. FileSend, when arquivo is given, is decoded into it,
// at most limiteArquivo bytes. Throws ErroPedido for a body that is no JSON object, a value
// not valid UTF-8, FileSend not in base64, a member value over 1 MiB (GrandeDemais past
// limiteArquivo); ErroEscrita when arquivo cannot be written.
ParametrosEvento LerParametrosEvento(QIODevice &corpo, QIODevice *arquivo, qint64 limiteArquivo);
