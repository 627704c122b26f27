/*
 * Reads a part's relationship list and turns relationship targets into part names, refusing any
 * target that would leave the package. lerRelacoes derives the .rels part from the source part's
 * name and collects each Relationship element as written. resolverAlvo is applied afterwards, to a
 * target seen from its source part. tipoRelacao matches a relationship type by its last path
 * segment.
 */
#include "xlsx/relacoes_pacote.h"

#include "xls/erro_xls.h"
#include "xlsx/xml_parte.h"

#include <QUrl>

namespace xlsx {

namespace {

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty name has no slash and gives
// "_rels/.rels".
QString parteDeRelacoes(const QString &parte)
{
    const qsizetype barra = parte.lastIndexOf(u'/');
    return parte.left(barra + 1) + QStringLiteral("_rels/") + parte.mid(barra + 1) + QStringLiteral(".rels");
}

[[noreturn]] void alvoRecusado(const QString &alvo)
{
    throw xls::ErroXls(
        QStringLiteral("A pasta de trabalho foi recusada: uma relação aponta para \"%1\", fora do pacote.")
            .arg(alvo.left(200)));
}

} // namespace

QString resolverAlvo(const QString &origem, const QString &alvo)
{
    const QString nome = QUrl::fromPercentEncoding(alvo.toUtf8());
    // These checks follow percent-decoding, so an encoded backslash, colon or NUL is refused too.
    if (nome.isEmpty() || nome.contains(u'\\') || nome.contains(u':') || nome.contains(QChar(0)))
        alvoRecusado(alvo);
    QStringList partes;
    if (!nome.startsWith(u'/'))
        partes = origem.split(u'/', Qt::SkipEmptyParts).mid(0, std::max<qsizetype>(0, origem.count(u'/')));
    for (const QString &p : nome.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            // Climbing above the root is refused rather than clamped.
            if (partes.isEmpty())
                alvoRecusado(alvo);
            partes.removeLast();
            continue;
        }
        partes << p;
    }
    if (partes.isEmpty())
        alvoRecusado(alvo);
    return partes.join(u'/');
}

bool tipoRelacao(const QString &tipo, QLatin1StringView tipoFinal)
{
    // Requiring a slash before the suffix keeps "worksheet" from matching a type ending in
    // "xworksheet".
    return tipo.endsWith(tipoFinal) && tipo.size() > tipoFinal.size()
           && tipo.at(tipo.size() - tipoFinal.size() - 1) == u'/';
}

std::vector<Relacao> lerRelacoes(const PacoteZip &pacote, const QString &parte)
{
    std::vector<Relacao> relacoes;
    const QString nome = parteDeRelacoes(parte);
    if (!pacote.existe(nome))
        return relacoes;
    XmlParte xml(pacote, nome);
    while (xml.proximo()) {
        if (!xml.inicio(QLatin1StringView("Relationship")))
            continue;
        Relacao r;
        r.id = xml.atributo(QLatin1StringView("Id")).toString();
        r.tipo = xml.atributo(QLatin1StringView("Type")).toString();
        r.alvo = xml.atributo(QLatin1StringView("Target")).toString();
        r.externa = xml.atributo(QLatin1StringView("TargetMode")) == u"External";
        relacoes.push_back(std::move(r));
    }
    return relacoes;
}

} // namespace xlsx
