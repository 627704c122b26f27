// "Cancelar" during a run and during a save: the window, "abc.csv" and the saved files are
// left as they were before the command, and no file is left half-written.
#include "app/barra_formatos.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "janela_de_teste.h"
#include "layout/tabela_mapeamento.h"
#include "xlsx/escritor_xlsx.h"
#include "../apoio.h"
#include "cancelamento_roteirizado.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TesteCancelamentoJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    void carregarNumeros(int linhas)
    {
        QByteArray texto = "n,texto\n";
        for (int i = 1; i <= linhas; ++i)
            texto += QByteArray::number(i) + ",um valor qualquer de exemplo\n";
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), texto));
        janela->ButtonEntradaTextClick();
        QCOMPARE(dialogos.erros, QStringList());
    }
    void editarFormatacao(int linha, const QString &mascara)
    {
        QAbstractItemModel *m = janela->GridConfigDadosSaida->model();
        m->setData(m->index(linha - 1, 3), mascara);
    }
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
        QStringList r{EstadoTrabalho::FormatoArquivoSaida, janela->TMSFMXMemoTextoSaida->toPlainText(),
                      QString::number(janela->TMSFMXMemoTextoSaida->isReadOnly())};
        r << celulas(janela->gradeEntrada()) << celulas(janela->gradeSaida());
        const TabelaMapeamento &tabela = janela->tabelaConfig();
        for (int l = 0; l < tabela.rowCount(); ++l)
            for (int c = 0; c < tabela.columnCount(); ++c)
                r << tabela.celula(c, l);
        r << arquivos();
        for (const QString &nome : QDir(documentos.path()).entryList(QDir::Files))
            r << QString::fromLatin1(lerArquivo(documentos.filePath(nome)).toBase64());
        return r;
    }
    QStringList arquivos() const
    {
        return QDir(documentos.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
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
        carregarNumeros(60000);
        janela->ButtonSaidaExcelClick();
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->BotaoProcessarArquivoGratisClick();
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY(lerArquivo(documentos.filePath("abc.csv")).size() > 2 * 1024 * 1024);
        if (comTemplate)
            janela->ObjetoTemplate = TTemplateVO{7, 1, {}, "t", {}, "TEXT", "EXCEL", {}, {}, "0", "0", {}, "S"};
        editarFormatacao(2, ">"); // the run would change the output, and reshape the input grid
        const QStringList antes = retrato();

        CancelamentoRoteirizado cancelamento;
        cancelamento.escape = escape;
        cancelamento.quando = [porMil](const QProgressBar &barra) { return barra.value() >= porMil; };
        cancelamento.executar(*janela, [&] { janela->BotaoProcessarArquivoClick(); });
        QCOMPARE(cancelamento.cancelamentos, 1);
        QVERIFY(cancelamento.textoDaBarra.startsWith("Processando"));
        QCOMPARE(retrato(), antes);
        QCOMPARE(dialogos.erros, QStringList());
        semRastroDoProgresso();

        // Nothing was left half-done: the same command then runs to its end.
        janela->BotaoProcessarArquivoClick();
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->gradeSaida().celula(2, 2), QString("UM VALOR QUALQUER DE EXEMPLO"));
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
        carregarNumeros(salvoAntes ? 3 : linhas);
        formato == "TEXT" ? janela->ButtonSaidaTextClick() : janela->ButtonSaidaExcelClick();
        janela->BotaoProcessarArquivoGratisClick();
        if (salvoAntes) {
            salvar();
            carregarNumeros(linhas);
            janela->BotaoProcessarArquivoGratisClick();
        }
        QCOMPARE(dialogos.erros, QStringList());
        const QStringList antes = retrato();
        const int avisos = dialogos.avisos.size();
        dialogos.respostas << Resposta::Sim; // split over sheets when asked

        CancelamentoRoteirizado cancelamento;
        cancelamento.quando = [&](const QProgressBar &barra) {
            return barra.text().startsWith(texto + ' ') && barra.value() >= porMil;
        };
        cancelamento.executar(*janela, salvar);
        QCOMPARE(cancelamento.cancelamentos, 1);
        QCOMPARE(retrato(), antes);
        QCOMPARE(dialogos.avisos.size(), avisos); // no "salvo com sucesso"
        QCOMPARE(dialogos.erros, QStringList());
        semRastroDoProgresso();
    }

    // While cancellable work runs, a real click (through the window) reaches "Cancelar" and
    // nothing else.
    void so_o_botao_cancelar_recebe_cliques()
    {
        IndicadorProgresso::atrasoMs = 0;
        bool cancelada = false;
        {
            IndicadorProgresso progresso(janela->statusBar(), QStringLiteral("Carregando"), true);
            progresso(0);
            auto *cancelar = janela->statusBar()->findChild<QPushButton *>("BotaoCancelarProgresso");
            QVERIFY(cancelar);
            const auto clicar = [&](QWidget *alvo) {
                QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, {},
                                  alvo->mapTo(janela.get(), alvo->rect().center()));
            };
            QWidget *foco = QApplication::focusWidget();
            clicar(janela->PanelBotoesEntrada->botaoExcel());
            QVERIFY(!janela->PanelBotoesEntrada->botaoExcel()->isChecked());
            QCOMPARE(QApplication::focusWidget(), foco);
            QCOMPARE(dialogos.filtrosPedidos, QStringList());
            progresso(1); // would throw if that click had cancelled
            clicar(cancelar);
            try {
                progresso(2);
            } catch (const OperacaoCancelada &) {
                cancelada = true;
            }
        }
        IndicadorProgresso::atrasoMs = 500;
        QVERIFY(cancelada);
        semRastroDoProgresso();
    }

    // A question shown while cancellable work runs takes the keyboard as usual: Escape
    // answers it and does not cancel the work.
    void pergunta_durante_trabalho_cancelavel()
    {
        IndicadorProgresso::atrasoMs = 0;
        {
            IndicadorProgresso progresso(janela->statusBar(), QStringLiteral("Carregando"), true);
            progresso(0);
            QVERIFY(janela->statusBar()->findChild<QPushButton *>("BotaoCancelarProgresso"));
            QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Plandora"), QStringLiteral("Continuar?"),
                                 QMessageBox::Yes | QMessageBox::No, janela.get());
            pergunta.open();
            QVERIFY(QTest::qWaitForWindowExposed(&pergunta));
            QTest::keyClick(&pergunta, Qt::Key_Escape);
            QVERIFY(!pergunta.isVisible());
            progresso(1); // would throw if the Escape had cancelled
        }
        IndicadorProgresso::atrasoMs = 500;
        semRastroDoProgresso();
    }
};

QTEST_MAIN(TesteCancelamentoJanela)
#include "teste_cancelamento_janela.moc"
