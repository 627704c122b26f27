#pragma once
// The parts of a workbook the reader goes through, each read as a stream.

#include "xls/formato_numero.h"
#include "xls/leitor_xls.h"
#include "xlsx/eventos_xml.h"
#include "xlsx/pacote_zip.h"
#include "xlsx/xml_parte.h"

#include <vector>

namespace xlsx {

struct Estilos {
    std::vector<std::pair<int, QString>> formatos; // custom number formats: index, code
    std::vector<int> formatoDoXf;                  // cell style (the cells' "s") -> number format index
};

Estilos lerEstilos(const PacoteZip &pacote, const QString &parte);
std::vector<QString> lerStringsCompartilhadas(const PacoteZip &pacote, const QString &parte);

// The text of a string item (<si>, <is>) whose start element xml stands on: its <t>
// texts joined (rich text runs included, phonetic guides left out), escapes decoded.
// Leaves xml on the item's end element.
QString lerTextoRico(EventosXml &xml);

// Characters the workbook wrote as "_xHHHH_" back to themselves.
void decodificarEscapes(QString &texto);

xls::FolhaLida lerFolhaXlsx(const PacoteZip &pacote, const QString &parte, const std::vector<QString> &strings,
                            const Estilos &estilos, xls::FormatadorNumeros &formatador);

} // namespace xlsx
