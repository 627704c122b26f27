#pragma once
// Formatting masks of the mapping table: a mask is analysed once and applied to many values.

#include <QString>
#include <QStringView>
#include <exception>
#include <string>
#include <string_view>

class ErroFormatacao : public std::exception {
public:
    explicit ErroFormatacao(QString mensagem) : mensagem_(std::move(mensagem)), utf8_(mensagem_.toUtf8()) {}
    const QString &mensagem() const { return mensagem_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString mensagem_;
    QByteArray utf8_;
};

// The digits 0 to 9 of texto, in order.
QString SomenteNumeros(QStringView texto);

class MascaraCompilada {
public:
    explicit MascaraCompilada(const QString &mascara);
    QString aplicar(QStringView valor) const;
    // The same on UTF-8 text, into saida (replaced); for the grid, whose cells are UTF-8.
    void aplicarUtf8(std::string_view valor, std::string &saida) const;
    bool vazia() const { return tipo_ == Tipo::Vazia; }

private:
    enum class Tipo { Maiusculas, Minusculas, Vazia, Outra };
    Tipo tipo_;
    QString mascara_;
};

QString AplicarFormatacao(const QString &mascara, const QString &valor);
