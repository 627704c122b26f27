// "Cancelar" during a run and during a save: the window, "abc.csv" and the saved files are
// left as they were before the command, and no file is left half-written.
#include "app/barra_formatos.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "app/visor_texto.h"
#include "janela_de_teste.h"
#include "layout/tabela_mapeamento.h"
#include "xlsx/escritor_xlsx.h"
#include "../apoio.h"
#include "cancelamento_roteirizado.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScrollBar>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Each test brings the window to a known state, takes a retrato of it, runs one command that
// CancelamentoRoteirizado cancels (or closes the window), and compares. documentos is the folder
// the program writes to; pasta holds the input files the tests make.
class TesteCancelamentoJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    // A comma-separated text: a header, then linhas records numbered from 1, each ending in a line
    // break. For example, numeros(2) is "n,texto", then "1,um valor…" and "2,um valor…".
    static QByteArray numeros(int linhas)
    {
        QByteArray texto = "n,texto\n";
        for (int i = 1; i <= linhas; ++i)
            texto += QByteArray::number(i) + ",um valor qualquer de exemplo\n";
        return texto;
    }
    // Loads the text through the input button, with the path handed to the scripted file dialog. A
    // failing QCOMPARE here returns from this helper only, but the failure is still recorded for
    // the test.
    void carregarNumeros(int linhas)
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), numeros(linhas)));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
    }
    // linha counts from 1, as the mapping table shows it, so linha 2 is model row 1; column 3
    // takes the mask. The ">" the tests give turns that field's values to upper case, as the "UM
    // VALOR QUALQUER DE EXEMPLO" checked after a run shows.
    void editarFormatacao(int linha, const QString &mascara)
    {
        QAbstractItemModel *m = janela->GridConfigDadosSaida->model();
        m->setData(m->index(linha - 1, 3), mascara);
    }
    // The size comes first, so two grids whose cells read the same in order but are shaped
    // differently (2x3 and 3x2) still give different lists. celula takes the column before the
    // row.
    static QStringList celulas(const GridDados &grade)
    {
        QStringList r{QStringLiteral("%1x%2").arg(grade.rowCount()).arg(grade.columnCount())};
        for (int l = 0; l < grade.rowCount(); ++l)
            for (int c = 0; c < grade.columnCount(); ++c)
                r << grade.celula(c, l);
        return r;
    }
    // Everything a run may change: the grids, the memo, the mapping table and the files.
    QStringList retrato()
    {
        // The list opens with the output format, the output memo's text and its read-only flag
        // ("0" or "1"); a cancelled run must restore all three.
        QStringList r{EstadoTrabalho::FormatoArquivoSaida, janela->TMSFMXMemoTextoSaida->toPlainText(),
                      QString::number(janela->TMSFMXMemoTextoSaida->isReadOnly())};
        r << celulas(janela->gradeEntrada()) << celulas(janela->gradeSaida());
        const TabelaMapeamento &tabela = janela->tabelaConfig();
        for (int l = 0; l < tabela.rowCount(); ++l)
            for (int c = 0; c < tabela.columnCount(); ++c)
                r << tabela.celula(c, l);
        // The names come from arquivos(), hidden ones included, so a temporary file left behind
        // changes the list. The contents below are read only from the visible files, in the same
        // name order.
        r << arquivos();
        for (const QString &nome : QDir(documentos.path()).entryList(QDir::Files))
            r << QString::fromLatin1(lerArquivo(documentos.filePath(nome)).toBase64());
        return r;
    }
    QStringList arquivos() const
    {
        return QDir(documentos.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // What a finished or cancelled work must take away: the status bar's cancel button, its
    // progress bar, and the busy cursor, which would otherwise stay on QApplication's override
    // stack.
    void semRastroDoProgresso()
    {
        QVERIFY(!janela->statusBar()->findChild<QPushButton *>("BotaoCancelarProgresso"));
        QVERIFY(!janela->statusBar()->findChild<QProgressBar *>());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

private slots:
    void initTestCase() { qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8()); }
    void init()
    {
        janela = AbrirJanelaDeTeste(dialogos);
        // Emptied for each test, so files saved by an earlier test enter neither retrato nor
        // arquivos().
        EsvaziarPasta(documentos.path());
    }
    void cleanup() { janela.reset(); }

    // Cancelled at each stage of the run: making the lines, filling the output grid,
    // writing "abc.csv" (more than one block of it) and, with a template, while and after
    // the input grid is reshaped aside.
    void cancelar_processamento_data()
    {
        QTest::addColumn<bool>("comTemplate");
        QTest::addColumn<int>("porMil"); // cancelled at the first step at or past it
        QTest::addColumn<bool>("escape");
        QTest::newRow("gerando as linhas, Escape") << false << 0 << true;
        QTest::newRow("preenchendo a grade de saida") << false << 301 << false;
        QTest::newRow("gravando abc.csv") << false << 476 << false;
        QTest::newRow("template, remodelando a grade") << true << 50 << false;
        QTest::newRow("template, grade remodelada") << true << 201 << false;
        QTest::newRow("template, gravando abc.csv") << true << 506 << true;
    }
    void cancelar_processamento()
    {
        QFETCH(bool, comTemplate);
        QFETCH(int, porMil);
        QFETCH(bool, escape);
        // A first run, not cancelled, leaves the output grid filled and an abc.csv of 60,000
        // records. The size check makes sure the write that the later rows cancel spans more than
        // one block.
        carregarNumeros(60000);
        janela->ButtonSaidaExcelClick();
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY(lerArquivo(documentos.filePath("abc.csv")).size() > 2 * 1024 * 1024);
        // With a template set, the run also reshapes the input grid, which is the stage the
        // "template" rows cancel at.
        if (comTemplate)
            janela->ObjetoTemplate = TTemplateVO{7, 1, {}, "t", {}, "TEXT", "EXCEL", {}, {}, "0", "0", {}, "S"};
        // Made before retrato, so the cancelled run had something to change in both grids, and
        // comparing the two retratos shows it changed nothing.
        editarFormatacao(2, ">"); // the run would change the output, and reshape the input grid
        const QStringList antes = retrato();

        CancelamentoRoteirizado cancelamento;
        cancelamento.escape = escape;
        cancelamento.quando = [porMil](const QString &, int valor) { return valor >= porMil; };
        cancelamento.executar(*janela, [&] { janela->BotaoProcessarArquivoClick(); });
        QCOMPARE(cancelamento.cancelamentos, 1);
        QVERIFY(cancelamento.textoDaBarra.startsWith("Processando"));
        QCOMPARE(retrato(), antes);
        QCOMPARE(dialogos.erros, QStringList());
        semRastroDoProgresso();

        // Nothing was left half-done: the same command then runs to its end.
        janela->BotaoProcessarArquivoClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->gradeSaida().celula(2, 2), QString("UM VALOR QUALQUER DE EXEMPLO"));
        // Only the template run reshapes the input grid with the mask applied, so the input shows
        // upper case exactly when comTemplate is set.
        QCOMPARE(janela->gradeEntrada().celula(2, 2) == "UM VALOR QUALQUER DE EXEMPLO", comTemplate);
    }

    // A cancelled save leaves no file behind (no temporary one either) and an older file
    // of that name whole; a workbook split over sheets tells which sheet it is writing.
    void cancelar_gravacao_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<bool>("salvoAntes");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("texto"); // cancelled when the bar first says it
        QTest::addColumn<int>("porMil");    // at or past this
        QTest::newRow("texto sobre um anterior") << "TEXT" << true << 2000 << "Salvando" << 0;
        // 66,000 records exceed the 65,536 rows an .xls sheet holds. The save is therefore split
        // over two sheets, the Resposta::Sim queued below agreeing to it, and the bar tells
        // "Salvando planilha 2 de 2".
        QTest::newRow("xls dividido, na planilha 2") << "EXCEL" << false << 66000 << "Salvando planilha 2 de 2" << 0;
        QTest::newRow("xls acrescentado, gravando o arquivo") << "EXCEL" << true << 60000 << "Salvando" << 701;
        QTest::newRow("xls novo, gravando o arquivo") << "EXCEL" << false << 60000 << "Salvando" << 701;
        QTest::newRow("xlsx sobre um anterior") << "XLSX" << true << 2000 << "Salvando" << 0;
        QTest::newRow("xlsx sobre um anterior, compactando") << "XLSX" << true << 60000 << "Salvando" << 801;
    }
    void cancelar_gravacao()
    {
        QFETCH(QString, formato);
        QFETCH(bool, salvoAntes);
        QFETCH(int, linhas);
        QFETCH(QString, texto);
        QFETCH(int, porMil);
        const auto salvar = [&] {
            if (formato == "XLSX")
                janela->BotaoSalvarXlsxClick();
            else
                janela->BotaoSalvarArquivoGratisClick();
        };
        // With salvoAntes, three records are processed and saved first, so the cancelled save has
        // an older file of its name to leave whole. The large load then replaces the data, not the
        // file.
        carregarNumeros(salvoAntes ? 3 : linhas);
        formato == "TEXT" ? janela->ButtonSaidaTextClick() : janela->ButtonSaidaExcelClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        if (salvoAntes) {
            salvar();
            AguardarTrabalho(*janela);
            carregarNumeros(linhas);
            janela->BotaoProcessarArquivoGratisClick();
            AguardarTrabalho(*janela);
        }
        QCOMPARE(dialogos.erros, QStringList());
        const QStringList antes = retrato();
        const int avisos = dialogos.avisos.size();
        // This answer stays queued when no question comes; the next test's dialogs start empty
        // again.
        dialogos.respostas << Resposta::Sim; // split over sheets when asked

        CancelamentoRoteirizado cancelamento;
        // The space after texto keeps "Salvando planilha 2 de 2" from matching a bar that says
        // "Salvando planilha 2 de 20 …". A plain "Salvando" matches any save text, "Salvando 40%"
        // and "Salvando planilha 1 de 2 10%" alike.
        cancelamento.quando = [&](const QString &textoDaBarra, int valor) {
            return textoDaBarra.startsWith(texto + ' ') && valor >= porMil;
        };
        cancelamento.executar(*janela, salvar);
        QCOMPARE(cancelamento.cancelamentos, 1);
        QCOMPARE(retrato(), antes);
        QCOMPARE(dialogos.avisos.size(), avisos); // no "salvo com sucesso"
        QCOMPARE(dialogos.erros, QStringList());
        semRastroDoProgresso();
    }

    // A load cancelled while it reads its file leaves the grids, the memos, the mapping
    // table and the status bar as the previous load left them, whatever the format.
    void cancelar_carga_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::newRow("texto") << "TEXT";
        QTest::newRow("json") << "JSON";
        QTest::newRow("xml") << "XML";
        QTest::newRow("sql") << "SQL";
    }
    void cancelar_carga()
    {
        QFETCH(QString, formato);
        // An earlier load of three text records and a run give the state the cancelled load must
        // leave, the input memo and the status message included.
        carregarNumeros(3);
        janela->ButtonSaidaTextClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        const QStringList antes = retrato() << janela->TMSFMXMemoTextoEntrada->toPlainText()
                                            << janela->statusBar()->currentMessage();
        const QString entradaAntes = EstadoTrabalho::CaminhoArquivoEntrada;

        QByteArray texto;
        // 400,000 records in every format, so that reading the file tells its progress past 1
        // thousandth before it ends.
        const int registros = 400000;
        if (formato == "TEXT") {
            texto = numeros(registros);
        } else if (formato == "JSON") {
            texto = "[";
            for (int i = 1; i <= registros; ++i)
                texto += (i > 1 ? "," : "") + QByteArray("{\"n\":") + QByteArray::number(i) + ",\"t\":\"um valor\"}\n";
            texto += "]";
        } else if (formato == "XML") {
            texto = "<linhas>";
            for (int i = 1; i <= registros; ++i)
                texto += "<linha><n>" + QByteArray::number(i) + "</n><t>um valor</t></linha>\n";
            texto += "</linhas>";
        } else {
            for (int i = 1; i <= registros; ++i)
                texto += "INSERT INTO t (n, t) VALUES (" + QByteArray::number(i) + ", 'um valor');\n";
        }
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("grande." + formato.toLower()), texto));
        CancelamentoRoteirizado cancelamento;
        // A threshold of 1 rather than 0: the cancel comes once the reading has told some
        // progress, so the reading is already under way.
        cancelamento.quando = [](const QString &, int valor) { return valor >= 1; };
        cancelamento.executar(*janela, [&] {
            if (formato == "TEXT")
                janela->ButtonEntradaTextClick();
            else if (formato == "JSON")
                janela->ButtonEntradaJsonClick();
            else if (formato == "XML")
                janela->ButtonEntradaXmlClick();
            else
                janela->ButtonEntradaSqlClick();
        });
        QCOMPARE(cancelamento.cancelamentos, 1);
        QVERIFY(cancelamento.textoDaBarra.startsWith("Carregando"));
        QCOMPARE(retrato() << janela->TMSFMXMemoTextoEntrada->toPlainText() << janela->statusBar()->currentMessage(),
                 antes);
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, entradaAntes);
        // Still the format of carregarNumeros's load, not that of the cancelled one.
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("TEXT"));
        QCOMPARE(dialogos.erros, QStringList());
        semRastroDoProgresso();
    }

    // While a long run works, the window's thread is free: its timers fire, the input grid
    // scrolls and repaints, and the commands that would change the data are disabled until
    // the run's output is in place.
    void janela_atende_durante_o_trabalho()
    {
        // 1,500,000 records, so the run lasts for several ticks of the 20 ms timer below.
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("grande.csv"), numeros(1500000)));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        janela->ButtonSaidaTextClick();
        editarFormatacao(2, ">");

        // Counts the Paint events the input grid's viewport receives; returning false lets every
        // paint go on.
        struct ContaPinturas : QObject {
            int pinturas = 0;
            bool eventFilter(QObject *, QEvent *evento) override
            {
                pinturas += evento->type() == QEvent::Paint;
                return false;
            }
        } conta;
        QWidget *vista = janela->TMSFNCSpreadGridEntrada->viewport();
        vista->installEventFilter(&conta);
        const QList<QWidget *> bloqueados{janela->PanelBotoesEntrada, janela->PanelBotoesSaida,
                                          janela->GridConfigDadosSaida, janela->TMSFNCToolBarOpcoesSaida};
        int batidas = 0, pinturasDurante = 0, desbloqueadosDurante = 0;
        QTimer relogio;
        // Runs on the window's thread every 20 ms and counts only while the work is on.
        // pinturasDurante keeps the paint count seen at the last such tick; desbloqueadosDurante
        // adds one for every command found enabled.
        connect(&relogio, &QTimer::timeout, this, [&] {
            if (!janela->trabalhando())
                return;
            ++batidas;
            pinturasDurante = conta.pinturas;
            for (QWidget *w : bloqueados)
                desbloqueadosDurante += w->isEnabled();
            desbloqueadosDurante += janela->BotaoProcessarArquivoGratis->isEnabled();
            desbloqueadosDurante += janela->BotaoSalvarArquivoGratis->isEnabled();
            // The user scrolls the input meanwhile.
            janela->TMSFNCSpreadGridEntrada->verticalScrollBar()->setValue(batidas * 40);
        });
        relogio.start(20);
        janela->BotaoProcessarArquivoGratisClick();
        // The click returns while the work still runs on the worker, and the output memo stays
        // read-only until the output is in place.
        QVERIFY(janela->trabalhando());
        QVERIFY(janela->TMSFMXMemoTextoSaida->isReadOnly());
        AguardarTrabalho(*janela);
        relogio.stop();
        QCOMPARE(dialogos.erros, QStringList());
        // At least three ticks show the event loop ran during the work, not only after it.
        QVERIFY2(batidas >= 3, qPrintable(QString::number(batidas)));
        QVERIFY(pinturasDurante > 0);
        QCOMPARE(desbloqueadosDurante, 0);
        for (QWidget *w : bloqueados)
            QVERIFY(w->isEnabled());
        QVERIFY(janela->BotaoProcessarArquivoGratis->isEnabled());
        // Once done, the output memo is editable again, unless a large output moved to the viewer,
        // where the memo stays read-only.
        QVERIFY(!janela->TMSFMXMemoTextoSaida->isReadOnly() || janela->VisorTextoSaida->isVisible());
        // 1,500,000 records give 1,500,002 rows: after a text load the grid counts two rows more
        // than the records.
        QCOMPARE(janela->gradeEntrada().rowCount(), 1500002);
        semRastroDoProgresso();
    }

    // Closing the window while a save or a load works stops the work first: no crash, no
    // half-written file, and an older file of that name whole.
    void fechar_durante_o_trabalho_data()
    {
        QTest::addColumn<bool>("gravando");
        QTest::newRow("gravando texto") << true;
        QTest::newRow("carregando") << false;
    }
    void fechar_durante_o_trabalho()
    {
        QFETCH(bool, gravando);
        // 400,000 records make the save long enough to be under way when the window closes. The
        // load case processes three records, then reads a file of 400,000.
        carregarNumeros(gravando ? 400000 : 3);
        janela->ButtonSaidaTextClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        // Written after the processing run, so the save meets an older SaidaTexto.txt, which the
        // queued Resposta::Sim agrees to replace.
        gravarArquivo(documentos.filePath("SaidaTexto.txt"), "o arquivo anterior\n");
        dialogos.respostas << Resposta::Sim; // replace it
        const QStringList antes = arquivos();
        if (gravando) {
            janela->BotaoSalvarArquivoGratisClick();
        } else {
            dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("grande.csv"), numeros(400000)));
            janela->ButtonEntradaTextClick();
        }
        QVERIFY(janela->trabalhando());
        // close() returns true and the work is already over, so closing stops and waits for the
        // work instead of refusing or leaving it running.
        QVERIFY(janela->close());
        QVERIFY(!janela->trabalhando());
        QVERIFY(!janela->isVisible());
        janela.reset();
        // The same names as before the command, hidden ones included, and the older file the same
        // byte for byte.
        QCOMPARE(arquivos(), antes);
        QCOMPARE(lerArquivo(documentos.filePath("SaidaTexto.txt")), QByteArray("o arquivo anterior\n"));
    }
};

QTEST_MAIN(TesteCancelamentoJanela)
#include "teste_cancelamento_janela.moc"
