/*
 * Writes and reads the lines that carry a nested reading's record path and carried fields in a
 * template's grid text. EscreverRegistrosNoTexto writes one "#registro=" line, then one "#levar="
 * line per carried field. LerRegistrosDoTexto finds each CR LF followed by "#" and decodes the
 * path after a known prefix; a later "#registro=" line replaces an earlier one.
 */
#include "templates/texto_registros.h"

#include <QByteArray>

namespace {

const QString kRegistro = QStringLiteral("#registro=");
const QString kLevar = QStringLiteral("#levar=");

QString codificar(const QString &caminho)
{
    // The UTF-8 bytes are percent-encoded with "/" and "@" kept literal, so the result is plain
    // ASCII and fromLatin1 reads it exactly.
    return QString::fromLatin1(caminho.toUtf8().toPercentEncoding("/@"));
}

QString decodificar(QStringView texto) { return QString::fromUtf8(QByteArray::fromPercentEncoding(texto.toUtf8())); }

} // namespace

QString EscreverRegistrosNoTexto(const RegistrosDoTemplate &registros)
{
    // Without a record path nothing is written, even when levar has entries, so those carried
    // fields are not stored.
    if (registros.registro.isEmpty())
        return {};
    QString texto = kRegistro + codificar(registros.registro) + QStringLiteral("\r\n");
    for (const QString &levado : registros.levar)
        texto += kLevar + codificar(levado) + QStringLiteral("\r\n");
    return texto;
}

RegistrosDoTemplate LerRegistrosDoTexto(const QString &texto)
{
    RegistrosDoTemplate registros;
    // Only these lines start with "#" after a CR LF (a cell's own line feed has no CR before it).
    for (qsizetype inicio = texto.indexOf(QStringLiteral("\r\n#")); inicio >= 0;
         inicio = texto.indexOf(QStringLiteral("\r\n#"), inicio + 1)) {
        // Moves inicio from the CR to the LF, so the line body starts at inicio + 1, on the "#".
        ++inicio;
        // The line runs to the next CR, or to the end of the text when it is the last line without
        // one.
        qsizetype fim = texto.indexOf(QLatin1Char('\r'), inicio + 1);
        if (fim < 0)
            fim = texto.size();
        const QStringView linha = QStringView(texto).mid(inicio + 1, fim - inicio - 1);
        if (linha.startsWith(kRegistro))
            registros.registro = decodificar(linha.mid(kRegistro.size()));
        else if (linha.startsWith(kLevar))
            registros.levar << decodificar(linha.mid(kLevar.size()));
    }
    return registros;
}
