#pragma once
// A failure of a processing run (the mapping table does not fit the input, a file could
// not be written); the message is shown to the user as it is.

#include <QString>
#include <stdexcept>

class ErroProcessamento : public std::runtime_error {
public:
    explicit ErroProcessamento(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem)
    {
    }
    const QString &mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};
