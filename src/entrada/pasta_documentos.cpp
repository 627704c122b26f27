#include "entrada/pasta_documentos.h"

#include <QDir>
#include <QStandardPaths>

QString PastaDocumentos()
{
    const QString definida = qEnvironmentVariable("PLANDORA_DOCUMENTOS");
    if (!definida.isEmpty())
        return definida;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documentos.isEmpty() && QDir(documentos).exists())
        return documentos;
    return QDir::homePath();
}

QString CaminhoNosDocumentos(const QString &nome) { return QDir(PastaDocumentos()).filePath(nome); }
