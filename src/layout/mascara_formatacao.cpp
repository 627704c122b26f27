#include "mascara_formatacao.h"

namespace {
bool branca(const QString &texto)
{
    for (QChar c : texto)
        if (c.unicode() > 32)
            return false;
    return true;
}
} // namespace

QString SomenteNumeros(QStringView texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

MascaraCompilada::MascaraCompilada(const QString &mascara) : mascara_(mascara)
{
    if (mascara == QLatin1String(">"))
        tipo_ = Tipo::Maiusculas;
    else if (mascara == QLatin1String("<"))
        tipo_ = Tipo::Minusculas;
    else if (branca(mascara))
        tipo_ = Tipo::Vazia;
    else
        tipo_ = Tipo::Outra;
}

QString MascaraCompilada::aplicar(QStringView valor) const
{
    QString r = valor.toString();
    switch (tipo_) {
    case Tipo::Maiusculas:
        for (QChar &c : r)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 32);
        return r;
    case Tipo::Minusculas:
        for (QChar &c : r)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        return r;
    case Tipo::Vazia:
        return {};
    case Tipo::Outra:
        break;
    }
    throw ErroFormatacao(QStringLiteral("Máscara ainda não suportada: ") + mascara_);
}

QString AplicarFormatacao(const QString &mascara, const QString &valor)
{
    return MascaraCompilada(mascara).aplicar(valor);
}
