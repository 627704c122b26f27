// The SQL reader's MySQL dialect (backslash escapes inside quotes) fed made-up rows: the
// bytes follow an INSERT that names its table with backquotes, as mysqldump writes, and
// the SQL input loads the script as the window does. A refusal is fine; a crash, a leak,
// undefined behaviour or a hang is not.
#include "entrada/formato_entrada.h"
#include "grade/grid_dados.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("despejo.sql"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    arquivo.write("INSERT INTO `t` VALUES ");
    arquivo.write(reinterpret_cast<const char *>(dados), qint64(tamanho));
    arquivo.close();
    GridDados grade;
    try {
        CarregarGradeEntrada(grade, caminho, FormatoEntrada::Sql);
    } catch (const std::exception &) {
        // a refusal
    }
    return 0;
}
