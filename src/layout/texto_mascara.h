#pragma once
// The text a mask writes for one value, built on the stack and turned into a QString once.

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// The number in decimal, with zeros in front up to largura digits, to acrescentar(char).
template <typename Acrescentar>
void EscreverDecimal(unsigned long long numero, int largura, Acrescentar &&acrescentar)
{
    char digitos[24];
    int n = 0;
    do {
        digitos[n++] = char('0' + numero % 10);
        numero /= 10;
    } while (numero != 0);
    for (int i = n; i < largura; ++i)
        acrescentar('0');
    while (n > 0)
        acrescentar(digitos[--n]);
}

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
        EscreverDecimal(numero, largura, [this](char c) { buffer_.append(char16_t(c)); });
    }
    qsizetype tamanho() const { return buffer_.size(); }
    QStringView vista() const { return QStringView(buffer_.constData(), buffer_.size()); }
    QString texto() const { return QString(reinterpret_cast<const QChar *>(buffer_.constData()), buffer_.size()); }

private:
    QVarLengthArray<char16_t, 256> buffer_;
};
