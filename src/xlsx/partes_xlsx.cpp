// Styles, shared strings and the rich text items both of them and the sheets hold.

#include "xlsx/partes_xlsx.h"

#include "xls/erro_xls.h"

namespace xlsx {

// Rewrites each _xHHHH_ escape as the UTF-16 code unit it names, building saida from the literal
// runs between escapes: "a_x0041_b" becomes "aAb".
void decodificarEscapes(QString &texto)
{
    // With no marker at all, the string is left untouched and nothing is copied.
    qsizetype i = texto.indexOf(QLatin1StringView("_x"));
    if (i < 0)
        return;
    QString saida;
    saida.reserve(texto.size());
    qsizetype copiado = 0;
    // An escape needs seven characters from i. After a match, the search resumes past its closing
    // underscore, so an escape's characters are never read twice.
    for (; i >= 0 && i + 7 <= texto.size(); i = texto.indexOf(QLatin1StringView("_x"), i + 1)) {
        if (texto.at(i + 6) != u'_')
            continue;
        bool ok = false;
        const uint codigo = QStringView(texto).mid(i + 2, 4).toUInt(&ok, 16);
        // The four characters must be hex digits only. A sign among them rejects the escape even
        // when the conversion succeeds, and such text stays as written.
        if (!ok || QStringView(texto).mid(i + 2, 4).contains(u'+') || QStringView(texto).mid(i + 2, 4).contains(u'-'))
            continue;
        saida += QStringView(texto).mid(copiado, i - copiado);
        saida += QChar(char16_t(codigo));
        copiado = i + 7;
        i += 6;
    }
    // Appends what follows the last escape, which is the whole text when none matched.
    saida += QStringView(texto).mid(copiado);
    texto = std::move(saida);
}

QString lerTextoRico(EventosXml &xml)
{
    std::string texto;
    // profundidade counts elements opened below the item, so an end met at depth 0 is the item's
    // own end. fonetica counts open rPh elements, so a t inside a phonetic guide never turns
    // emTexto on.
    int profundidade = 0, fonetica = 0;
    bool emTexto = false;
    while (xml.proximo()) {
        if (xml.tipo() == EventosXml::Inicio) {
            ++profundidade;
            if (xml.nome() == "rPh")
                ++fonetica;
            else if (xml.nome() == "t" && fonetica == 0)
                emTexto = true;
        } else if (xml.tipo() == EventosXml::Fim) {
            if (profundidade-- == 0)
                break;
            if (xml.nome() == "rPh")
                --fonetica;
            else if (xml.nome() == "t")
                emTexto = false;
        } else if (emTexto) {
            texto += xml.conteudo();
        }
    }
    QString saida = QString::fromUtf8(texto.data(), qsizetype(texto.size()));
    // Pieces are gathered as UTF-8 bytes and converted once. The escape pass runs only when the
    // raw bytes hold the marker.
    if (texto.find("_x") != std::string::npos)
        decodificarEscapes(saida);
    return saida;
}

std::vector<QString> lerStringsCompartilhadas(const PacoteZip &pacote, const QString &parte)
{
    // Each si start yields one entry, so a cell's shared-string index is its position in the
    // vector.
    return lerParte(pacote, parte, [](EventosXml &xml) {
        std::vector<QString> strings;
        // Each text of the table costs far more in memory than its few bytes in the part: the
        // table is bounded as the cells of a sheet are.
        constexpr std::size_t kMaxStrings = std::size_t(64) << 20;
        while (xml.proximo())
            if (xml.inicio("si")) {
                // Checked before each push, so at most 64 << 20 = 67,108,864 items are kept. The
                // message shows that bound in whole millions, 67.
                if (strings.size() >= kMaxStrings)
                    throw xls::ErroXls(
                        QStringLiteral("A pasta de trabalho é grande demais para ser lida: sua tabela de textos "
                                       "tem mais de %1 milhões de itens.")
                            .arg(kMaxStrings / 1000000));
                strings.push_back(lerTextoRico(xml));
            }
        return strings;
    });
}

Estilos lerEstilos(const PacoteZip &pacote, const QString &parte)
{
    Estilos estilos;
    XmlParte xml(pacote, parte);
    // xf elements also occur outside cellXfs (under cellStyleXfs). Only those between cellXfs
    // start and end are counted, so formatoDoXf[s] belongs to a cell whose s is s.
    bool emXfs = false;
    while (xml.proximo()) {
        if (xml.inicio(QLatin1StringView("numFmt"))) {
            const int indice = inteiro(xml.atributo(QLatin1StringView("numFmtId")), -1);
            // A numFmt whose id is missing, unparseable or negative is dropped.
            if (indice >= 0)
                estilos.formatos.emplace_back(indice, xml.atributo(QLatin1StringView("formatCode")).toString());
        } else if (xml.inicio(QLatin1StringView("cellXfs"))) {
            emXfs = true;
        } else if (xml.fim(QLatin1StringView("cellXfs"))) {
            emXfs = false;
        } else if (emXfs && xml.inicio(QLatin1StringView("xf"))) {
            // A missing or bad id gives 0 and a negative one is raised to 0, so every xf still
            // holds its position.
            estilos.formatoDoXf.push_back(std::max(0, inteiro(xml.atributo(QLatin1StringView("numFmtId")), 0)));
        }
    }
    return estilos;
}

} // namespace xlsx
