/*
 * Turns the nested-reading options of the command line into a RegistrosAninhados, and expands the
 * input names a command was given into files to read. The option list and the flag are
 * function-local statics, built once and returned by reference, so each caller sees the same
 * names. TirarArquivosSeguintes pulls extra file names out of the arguments. ArquivosDeEntrada
 * turns names and folders into a list of files of one format, fixing that format when none was
 * asked for.
 */
#include "lote/entrada_aninhada.h"

#include <QDir>
#include <QFileInfo>

const QStringList &OpcoesAninhadasComValor()
{
    static const QStringList opcoes{QStringLiteral("--registro"), QStringLiteral("--levar")};
    return opcoes;
}

const QString &MarcaNomeDoArquivo()
{
    static const QString marca = QStringLiteral("--nome-do-arquivo");
    return marca;
}

RegistrosAninhados RegistrosDosArgumentos(const ArgumentosLidos &lidos)
{
    RegistrosAninhados registros;
    registros.registro = lidos.valor(QStringLiteral("--registro"));
    registros.levar = CaminhosLevados(lidos.valor(QStringLiteral("--levar")));
    registros.nomeDoArquivo = lidos.tem(MarcaNomeDoArquivo());
    return registros;
}

QStringList TirarArquivosSeguintes(QStringList &argumentos, const QStringList &opcoesComValor)
{
    QStringList seguintes;
    bool primeiro = true;
    // An option that takes a value skips its value too. A lone "-" does not count as an option, so
    // it counts as a name.
    for (qsizetype i = 0; i < argumentos.size();) {
        const QString &a = argumentos[i];
        if (opcoesComValor.contains(a)) {
            i += 2;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            ++i;
        } else if (primeiro) {
            primeiro = false;
            ++i;
        } else {
            // takeAt shortens the list, so i is not advanced.
            seguintes << argumentos.takeAt(i);
        }
    }
    return seguintes;
}

bool ArquivosDeEntrada(const QStringList &nomes, std::optional<FormatoEntrada> &formato, QStringList &arquivos,
                       QString &erro)
{
    for (const QString &nome : nomes) {
        const QFileInfo info(nome);
        if (!info.isDir()) {
            arquivos << nome;
            continue;
        }
        const QDir pasta(nome);
        QStringList filtros;
        // Each extension is matched in lower and upper case.
        if (!formato || *formato == FormatoEntrada::Xml)
            filtros << QStringLiteral("*.xml") << QStringLiteral("*.XML");
        if (!formato || *formato == FormatoEntrada::Json)
            filtros << QStringLiteral("*.json") << QStringLiteral("*.JSON");
        const QFileInfoList achados = pasta.entryInfoList(filtros, QDir::Files | QDir::Readable, QDir::Name);
        if (achados.isEmpty()) {
            erro = QStringLiteral("A pasta %1 não tem arquivos XML ou JSON.").arg(nome);
            return false;
        }
        // The format is taken from the first file in name order. formato is a reference, so that
        // format also holds for any folder that comes later.
        if (!formato)
            formato = FormatoPorExtensao(achados.first().fileName());
        for (const QFileInfo &achado : achados)
            if (FormatoPorExtensao(achado.fileName()) == *formato)
                arquivos << achado.filePath();
    }
    return true;
}
