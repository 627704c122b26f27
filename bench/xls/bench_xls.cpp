// Times the workbook library on a delimited text file: the file into a grid, the grid
// into a new .xls (as the program saves it), and the .xls's first sheet read back
// (checked against the grid).
//
//   bench_xls ENTRADA.csv SAIDA.xls [--so-gravar]
//
// --so-gravar stops after writing, so the whole process can be timed against tools
// that only convert.

#include "xls/erro_xls.h"
#include "xls/escritor_xls.h"
#include "grade/grid_dados.h"
#include "xls/leitor_xls.h"
#include "processamento/planilha_saida.h"
#include "entrada/texto_delimitado.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <exception>
#include <sys/resource.h>

namespace {

double picoMiB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0; // KiB on Linux
}

double segundos(QElapsedTimer &t)
{
    const double s = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: bench_xls ENTRADA.csv SAIDA.xls [--so-gravar]\n");
        return 2;
    }
    const bool soGravar = args.contains(QStringLiteral("--so-gravar"));
    try {
        QElapsedTimer t;
        t.start();
        GridDados grade;
        CarregarTextoDelimitado(grade, args[1]);
        const double carga = segundos(t);
        const double picoCarga = picoMiB();

        const FolhaDaGrade fonte(grade);
        QFile::remove(args[2]); // an existing workbook would get one more sheet
        t.restart();
        GravarGradesExcel(args[2], {&grade});
        const double gravacao = segundos(t);
        const double picoGravacao = picoMiB() - picoCarga;
        const double mibXls = double(QFileInfo(args[2]).size()) / 1048576.0;
        std::printf("células: %d x %d\n", fonte.linhas(), fonte.colunas());
        std::printf("carga do texto:  %.3f s\n", carga);
        std::printf("gravação .xls:   %.3f s, pico de memória +%.1f MiB (%.2fx os %.1f MiB da pasta)\n", gravacao,
                    picoGravacao, picoGravacao / mibXls, mibXls);
        if (soGravar)
            return 0;

        const xls::FolhaLida lida = xls::lerPrimeiraFolha(args[2], QLocale(QLocale::Portuguese, QLocale::Brazil));
        const double leitura = segundos(t);
        std::printf("leitura .xls:    %.3f s\n", leitura);

        // The round trip must give back every text (trailing empty rows and columns
        // are not stored, so only what was read is compared, plus what lies beyond).
        long diferentes = 0;
        for (int l = 0; l < fonte.linhas(); ++l)
            for (int c = 0; c < fonte.colunas(); ++c) {
                const std::string_view esperado = fonte.textoUtf8(l, c);
                const bool dentro = l < lida.linhas && c < lida.colunas;
                if (dentro ? lida.texto(l, c).toUtf8() != QByteArray(esperado.data(), qsizetype(esperado.size()))
                           : !esperado.empty())
                    ++diferentes;
            }
        std::printf("ida e volta:     %s\n", diferentes ? "DIFERENTE" : "idêntica");
        return diferentes ? 1 : 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
}
