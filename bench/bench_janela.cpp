// Opens a file through the main window's input command for its extension (.xls and .xlsx
// Excel, .sql SQL, .json JSON, .xml XML, anything else Text), then scrolls the input grid page
// by page to its end (for JSON and XML: the tree, its root opened), and prints the load time,
// the slowest repaint and the peak memory; with a third argument, saves a picture of the
// window there.
// Usage: bench_janela ARQUIVO [PAGINAS [CAPTURA.png]]
#include "app/dialogos_roteirizados.h"
#include "app/janela_principal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QApplication aplicacao(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_janela ARQUIVO [PAGINAS]\n");
        return 2;
    }
    const int paginas = argc > 2 ? std::atoi(argv[2]) : 400;
    DialogosRoteirizados dialogos;
    TFPrincipal janela(dialogos);
    janela.resize(1600, 1000);
    janela.show();
    QApplication::processEvents();

    dialogos.arquivos.enqueue(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer relogio;
    relogio.start();
    const QString extensao = QFileInfo(QString::fromLocal8Bit(argv[1])).suffix().toLower();
    if (extensao == QLatin1String("xls") || extensao == QLatin1String("xlsx"))
        janela.ButtonEntradaExcelClick();
    else if (extensao == QLatin1String("sql"))
        janela.ButtonEntradaSqlClick();
    else if (extensao == QLatin1String("json"))
        janela.ButtonEntradaJsonClick();
    else if (extensao == QLatin1String("xml"))
        janela.ButtonEntradaXmlClick();
    else
        janela.ButtonEntradaTextClick();
    janela.aguardarTrabalho();
    QApplication::processEvents();
    const double carga = relogio.elapsed() / 1000.0;
    if (!dialogos.erros.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogos.erros.first()));
        return 1;
    }

    QAbstractItemView *vista = janela.TMSFNCSpreadGridEntrada;
    if (extensao == QLatin1String("json") || extensao == QLatin1String("xml")) {
        vista = extensao == QLatin1String("json") ? static_cast<QAbstractItemView *>(janela.FMXJsonTreeViewEntrada)
                                                  : janela.TreeViewXMLEntrada;
        relogio.restart();
        static_cast<QTreeView *>(vista)->expand(vista->model()->index(0, 0));
        QApplication::processEvents();
        std::printf("tree root opened in %.2f s\n", relogio.elapsed() / 1000.0);
    }
    QScrollBar *barra = vista->verticalScrollBar();
    const int passo = std::max(1, barra->maximum() / paginas);
    double pior = 0, total = 0;
    int quadros = 0;
    for (int v = 0; v <= barra->maximum(); v += passo) {
        relogio.restart();
        barra->setValue(v);
        vista->viewport()->repaint();
        const double ms = relogio.nsecsElapsed() / 1e6;
        pior = std::max(pior, ms);
        total += ms;
        ++quadros;
    }
    if (argc > 3)
        janela.grab().save(QString::fromLocal8Bit(argv[3]));
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("load %.2f s, %d rows; scroll: %d repaints, mean %.2f ms, worst %.2f ms; peak %.0f MiB\n", carga,
                janela.gradeEntrada().rowCount() - 1, quadros, total / quadros, pior, uso.ru_maxrss / 1024.0);
    return 0;
}
