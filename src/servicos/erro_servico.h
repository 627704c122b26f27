#pragma once
#include <QString>
#include <stdexcept>

// A call to a remote service failed; mensagem() is the text to show the user, as is.
class ErroServico : public std::runtime_error {
public:
    explicit ErroServico(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
    QString mensagem() const { return QString::fromUtf8(what()); }
};
