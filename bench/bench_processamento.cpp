// Processes a delimited file through the main window as a user would: "Text" input,
// a layout file as the mapping table, "Text", "SQL" or "Excel" output with apostrophes,
// "Processar Arquivo", then "Salvar Arquivo" (an Excel output split into as many sheets as
// it needs). Prints the time of each step, the longest stretch
// without a repaint while processing, and the peak memory after each step.
// Usage: bench_processamento ARQUIVO LAYOUT [TEXT|SQL|EXCEL [CAPTURA.png]]
#include "app/dialogos_roteirizados.h"
#include "app/janela_principal.h"
#include "templates/texto_grade.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {
double picoMiB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024.0;
}

// Measures the longest time between two paint events anywhere in the program.
class VigiaPintura : public QObject {
public:
    VigiaPintura() { relogio_.start(); }
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint) {
            const qint64 intervalo = relogio_.restart();
            maiorIntervalo = std::max(maiorIntervalo, intervalo);
            // The progress bar shows up after half a second; what counts is after that.
            if (desdeOInicio_.elapsed() > 600)
                maiorDepoisDoInicio = std::max(maiorDepoisDoInicio, intervalo);
            ++pinturas;
        }
        return false;
    }
    void reiniciar()
    {
        relogio_.restart();
        desdeOInicio_.start();
        maiorIntervalo = maiorDepoisDoInicio = 0;
        pinturas = 0;
    }
    qint64 maiorIntervalo = 0, maiorDepoisDoInicio = 0;
    int pinturas = 0;

private:
    QElapsedTimer relogio_, desdeOInicio_;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication aplicacao(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "uso: bench_processamento ARQUIVO LAYOUT [TEXT|SQL|EXCEL]\n");
        return 2;
    }
    QTemporaryDir documentos;
    qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8());
    const QByteArray saida = argc > 3 ? QByteArray(argv[3]) : QByteArray("TEXT");
    const bool sql = saida == "SQL";
    DialogosRoteirizados dialogos;
    TFPrincipal janela(dialogos);
    janela.resize(1600, 1000);
    janela.show();
    QApplication::processEvents();

    QElapsedTimer relogio;
    relogio.start();
    dialogos.arquivos.enqueue(QString::fromLocal8Bit(argv[1]));
    janela.ButtonEntradaTextClick();
    janela.aguardarTrabalho();
    const double carga = relogio.restart() / 1000.0;
    const double picoCarga = picoMiB();

    QFile layout(QString::fromLocal8Bit(argv[2]));
    if (!layout.open(QIODevice::ReadOnly))
        return 1;
    QString texto = QString::fromUtf8(layout.readAll());
    if (!texto.contains(QLatin1Char('\r')))
        texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    TabelaMapeamento tabela;
    LerTextoGrade(texto, tabela);
    if (sql)
        janela.ButtonSaidaSqlClick();
    else if (saida == "EXCEL")
        janela.ButtonSaidaExcelClick();
    else
        janela.ButtonSaidaTextClick();
    janela.definirTabelaConfig(tabela);
    janela.ComboBoxDelimitador->setCurrentIndex(1);
    janela.CheckBoxIncluirCampos->setChecked(!sql);
    janela.EditNomeTabela->setText(QStringLiteral("clientes"));

    VigiaPintura vigia;
    aplicacao.installEventFilter(&vigia);
    relogio.restart();
    vigia.reiniciar();
    janela.BotaoProcessarArquivoGratisClick();
    janela.aguardarTrabalho();
    const double processamento = relogio.restart() / 1000.0;
    const qint64 semPintar = vigia.maiorIntervalo, semPintarDepois = vigia.maiorDepoisDoInicio;
    const int pinturas = vigia.pinturas;
    const double picoProcessamento = picoMiB();
    dialogos.respostas.enqueue(Resposta::Sim);
    janela.BotaoSalvarArquivoGratisClick();
    janela.aguardarTrabalho();
    const double gravacao = relogio.elapsed() / 1000.0;
    if (!dialogos.erros.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogos.erros.first()));
        return 1;
    }
    if (argc > 4)
        janela.grab().save(QString::fromLocal8Bit(argv[4]));
    std::printf("load %.2f s; process %.2f s (%d repaints, longest gap %lld ms, %lld ms once the bar is up); "
                "save %.2f s; peak %.0f MiB (%.0f MiB after the load, %.0f MiB after processing)\n",
                carga, processamento, pinturas, semPintar, semPintarDepois, gravacao, picoMiB(), picoCarga,
                picoProcessamento);
    return 0;
}
