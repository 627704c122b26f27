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

void MascaraCompilada::aplicarUtf8(std::string_view valor, std::string &saida) const
{
    // Case rules change only the ASCII letters, which UTF-8 keeps as single bytes.
    if (tipo_ == Tipo::Maiusculas || tipo_ == Tipo::Minusculas) {
        saida.assign(valor);
        const char de = tipo_ == Tipo::Maiusculas ? 'a' : 'A';
        const int desvio = tipo_ == Tipo::Maiusculas ? 'A' - 'a' : 'a' - 'A';
        for (char &c : saida)
            if (c >= de && c <= de + 25)
                c = char(c + desvio);
        return;
    }
    const QByteArray bytes = aplicar(QString::fromUtf8(valor.data(), qsizetype(valor.size()))).toUtf8();
    saida.assign(bytes.constData(), std::size_t(bytes.size()));
}
