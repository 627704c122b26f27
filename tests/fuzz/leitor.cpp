// One input reader fed with made-up bytes: they go to a file (with DIALETO_MYSQL, as the
// rows of an INSERT that names its table with backquotes, as mysqldump writes), and the
// input command of the format loads it as the window does. Refusing the bytes with a message is a fine answer;
// a crash, a leak, undefined behaviour or a hang is not.
#include "entrada/formato_entrada.h"
#include "grade/grid_dados.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("entrada"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
#ifdef DIALETO_MYSQL
    arquivo.write("INSERT INTO `t` VALUES ");
#endif
    arquivo.write(reinterpret_cast<const char *>(dados), qint64(tamanho));
    arquivo.close();
    GridDados grade;
    try {
        CarregarGradeEntrada(grade, caminho, *FormatoEntradaDoCodigo(QStringLiteral(FORMATO_ENTRADA)));
    } catch (const std::exception &) {
        // a refusal
    }
    return 0;
}
