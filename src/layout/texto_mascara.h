#pragma once
// The text a mask writes for one value, built on the stack and turned into a QString once.

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

class TextoSaida {
public:
    void acrescentar(QChar c) { buffer_.append(c.unicode()); }
    void acrescentar(QStringView texto) { buffer_.append(texto.utf16(), texto.size()); }
    void repetir(QChar c, qsizetype vezes)
    {
        for (qsizetype i = 0; i < vezes; ++i)
            buffer_.append(c.unicode());
    }
    // The number in decimal, with zeros in front up to largura digits.
    void acrescentarNumero(unsigned long long numero, int largura = 1)
    {
        char16_t digitos[24];
        int n = 0;
        do {
            digitos[n++] = char16_t(u'0' + numero % 10);
            numero /= 10;
        } while (numero != 0);
        for (int i = n; i < largura; ++i)
            buffer_.append(u'0');
        while (n > 0)
            buffer_.append(digitos[--n]);
    }
    qsizetype tamanho() const { return buffer_.size(); }
    QStringView vista() const { return QStringView(buffer_.constData(), buffer_.size()); }
    QString texto() const { return QString(reinterpret_cast<const QChar *>(buffer_.constData()), buffer_.size()); }

private:
    QVarLengthArray<char16_t, 256> buffer_;
};
