// The nested reading of XML and JSON fed with made-up bytes. The first line holds the
// record path, then "|" and the carried paths separated by commas; the rest is the
// document, XML when it starts with "<", else JSON. A refusal with a message is a fine
// answer; a crash, a leak, undefined behaviour or a hang is not.
#include "entrada/registros_aninhados.h"
#include "grade/grid_dados.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray tudo(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    const qsizetype fimLinha = tudo.indexOf('\n');
    if (fimLinha < 0)
        return 0;
    const QString linha = QString::fromUtf8(tudo.left(fimLinha));
    const QByteArray documento = tudo.mid(fimLinha + 1);
    static QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("entrada"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    arquivo.write(documento);
    arquivo.close();
    RegistrosAninhados registros;
    registros.registro = linha.section(QLatin1Char('|'), 0, 0);
    registros.levar = CaminhosLevados(linha.section(QLatin1Char('|'), 1));
    registros.nomeDoArquivo = linha.endsWith(QLatin1Char('!'));
    GridDados grade;
    try {
        CarregarRegistrosAninhados(grade, {caminho},
                                   documento.startsWith('<') ? FormatoEntrada::Xml : FormatoEntrada::Json, registros);
    } catch (const std::exception &) {
        // a refusal
    }
    return 0;
}
