#pragma once
#include <QString>
#include <stdexcept>

// A failure while reading an input file; what() is the user-facing text in UTF-8.
class ErroEntrada : public std::runtime_error {
public:
    explicit ErroEntrada(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
    QString mensagem() const { return QString::fromUtf8(what()); }
};
