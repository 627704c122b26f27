/*
 * Picks the documents folder by preference and joins names onto it.
 */
#include "entrada/pasta_documentos.h"

#include "nucleo/nome_em_bytes.h"

#include <QDir>
#include <QStandardPaths>

QString PastaDocumentos()
{
    const QString definida = NomeArquivoDeBytes(qgetenv("PLANDORA_DOCUMENTOS")); // a name's bytes kept as they are
    if (!definida.isEmpty())
        return definida;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The desktop's folder is used only if it exists; otherwise the home folder.
    if (!documentos.isEmpty() && ExisteNoCaminho(documentos))
        return documentos;
    return QDir::homePath();
}

QString CaminhoNosDocumentos(const QString &nome) { return QDir(PastaDocumentos()).filePath(nome); }
