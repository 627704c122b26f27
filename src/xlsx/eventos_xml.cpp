/*
 * Turns events from an XML reader (xml_) into start, end and text events whose names, text and
 * attribute values are UTF-8 string_views, and parses attribute values as booleans, integers and
 * doubles. Each proximo call converts the current name or text into member strings, and the views
 * it hands out point into them. They therefore hold only until the next proximo, which also clears
 * the stored attribute values.
 */
#include "xlsx/eventos_xml.h"

#include <charconv>

namespace xlsx {

bool EventosDeXmlParte::proximo()
{
    atributos_.clear();
    if (!xml_.proximo())
        return false;
    switch (xml_.tipo()) {
    case QXmlStreamReader::StartElement:
        tipo_ = Inicio;
        break;
    case QXmlStreamReader::EndElement:
        tipo_ = Fim;
        break;
    default:
        // Any token other than a start or end element is reported as text and carries no name.
        tipo_ = Texto;
        textoUtf8_ = xml_.conteudo().toUtf8().toStdString();
        conteudo_ = textoUtf8_;
        nome_ = {};
        return true;
    }
    nomeUtf8_ = xml_.nome().toUtf8().toStdString();
    nome_ = nomeUtf8_;
    conteudo_ = {};
    return true;
}

std::string_view EventosDeXmlParte::atributo(std::string_view nome)
{
    const QStringView valor = xml_.atributo(QLatin1StringView(nome.data(), qsizetype(nome.size())));
    // An absent attribute and an empty one both give an empty view.
    if (valor.isEmpty())
        return {};
    return atributos_.emplace_back(valor.toUtf8().toStdString());
}

bool valorVerdadeiro(std::string_view valor) { return valor == "1" || valor == "true"; }

int inteiro(std::string_view valor, int padrao)
{
    // Plain digits are read here; anything else (blanks, signs, other digits) as the full reader reads it.
    if (!valor.empty() && valor.size() <= 9) {
        int v = 0;
        const auto [p, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), v);
        // A leading '-' is left to the fallback, even though from_chars accepts it.
        if (erro == std::errc() && p == valor.data() + valor.size() && valor.front() != '-')
            return v;
    }
    return inteiro(QStringView(QString::fromUtf8(valor.data(), qsizetype(valor.size()))), padrao);
}

double numero(std::string_view valor, double padrao)
{
    // Empty values and values of 64 or more characters give padrao.
    if (valor.empty() || valor.size() >= 64)
        return padrao;
    const char *inicio = valor.data(), *fim = valor.data() + valor.size();
    // from_chars rejects a leading '+', so one is skipped here.
    if (*inicio == '+')
        ++inicio;
    double v = 0;
    const auto [p, erro] = std::from_chars(inicio, fim, v);
    // A value with trailing characters after the number gives padrao.
    return erro == std::errc() && p == fim ? v : padrao;
}

} // namespace xlsx
