// Reads a workbook's first sheet into the grid as the EXCEL input does, and prints the
// time, the cells and the peak memory. With --progresso the load is followed as the window
// follows it (what the following costs shows against a run without it).
//
//   bench_xlsx_ler PASTA.xlsx [--progresso]

#include "grade/grid_dados.h"
#include "entrada/planilha_excel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>
#include <functional>
#include <string_view>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_xlsx_ler PASTA.xlsx [--progresso]\n");
        return 2;
    }
    try {
        QElapsedTimer t;
        t.start();
        GridDados grade;
        int chamadas = 0, ultimo = 0;
        std::function<void(int)> progresso;
        if (argc > 2 && std::string_view(argv[2]) == "--progresso")
            progresso = [&](int porMil) {
                ++chamadas;
                ultimo = porMil;
            };
        CarregarPlanilhaExcel(grade, QString::fromLocal8Bit(argv[1]), QLocale(QLocale::Portuguese, QLocale::Brazil),
                              progresso);
        if (progresso)
            std::printf("progresso: %d chamadas, a última em %d‰\n", chamadas, ultimo);
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        std::printf("%d linhas x %d colunas em %.2f s, pico %.1f MiB; última linha: %s | %s | %s\n",
                    grade.rowCount() - 1, grade.columnCount() - 1, double(t.nsecsElapsed()) / 1e9,
                    double(uso.ru_maxrss) / 1024.0, qPrintable(grade.celula(1, grade.rowCount() - 1)),
                    qPrintable(grade.celula(5, grade.rowCount() - 1)),
                    qPrintable(grade.celula(6, grade.rowCount() - 1)));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
}
