// Appending a sheet to an existing workbook.

#include "escritor_xls.h"
#include "erro_xls.h"

namespace xls {

QString acrescentarFolha(const QString &, const FonteFolha &)
{
    throw ErroXls(QStringLiteral("ainda não"));
}

} // namespace xls
