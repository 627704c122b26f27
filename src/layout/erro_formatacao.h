#pragma once
// The failure of a mask on one value; the message is shown to the user as it is.

#include <QByteArray>
#include <QString>
#include <exception>

class ErroFormatacao : public std::exception {
public:
    explicit ErroFormatacao(QString m) : mensagem_(std::move(m)), utf8_(mensagem_.toUtf8()) {}
    const QString &mensagem() const { return mensagem_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString mensagem_;
    QByteArray utf8_;
};
