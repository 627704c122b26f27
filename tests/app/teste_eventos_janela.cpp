// "Enviar Arquivo", "Baixar Resultado" and "Arquivos no Servidor" in the main window against
// a real server: a file sent for the open template, its result fetched into the documents
// folder and the output memo, any stored file listed and downloaded, and what the user
// sees when nothing is chosen or the server is gone.
#include "servicos/biblioteca.h"
#include "templates/cliente_template.h"
#include "templates/conexao_eventos.h"
#include "app/dialogo_arquivos_servidor.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "janela_de_teste.h"
#include "templates/registro_template.h"
#include "../apoio.h"
#include "../servidor_real.h"

#include "app/trabalho_janela.h"
#include "cancelamento_roteirizado.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// Records the text of every progress bar put in the status bar, at each change of its value.
class VigiaDeBarras : public QObject {
public:
    // The watcher only holds a reference to the caller's list, so the list must outlive it; in
    // progressoDurante both are locals of the same call.
    explicit VigiaDeBarras(QStringList &vistos) : vistos_(vistos) {}
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // A ChildAdded event on the status bar is taken as a new progress bar. Its valueChanged is
        // hooked so the bar's text is read after every value step, which captures formatted texts
        // such as "Enviando … de …" rather than just the final one.
        if (evento->type() == QEvent::ChildAdded)
            if (auto *barra = qobject_cast<QProgressBar *>(static_cast<QChildEvent *>(evento)->child()))
                connect(barra, &QProgressBar::valueChanged, this, [this, barra] { vistos_ << barra->text(); });
        // The event is always passed on, so the status bar behaves as it would without the
        // watcher.
        return QObject::eventFilter(objeto, evento);
    }

private:
    QStringList &vistos_;
};

// Fixture for the window's transfer tests. The documents folder is a temporary directory exported
// as PLANDORA_DOCUMENTOS, so every download lands there and is discarded afterwards. The other
// directory holds the input files handed to the scripted file dialog.
class TesteEventosJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    // Created in initTestCase and deleted in cleanupTestCase, so one server lives for the whole
    // run, and files uploaded by one test remain on it for later tests.
    ServidorReal *servidor_ = nullptr;
    // Scripted dialogs: queued paths and answers are consumed by the window, and the warnings,
    // errors and questions it shows are read back from this object.
    DialogosRoteirizados dialogos;
    // Rebuilt for every test in init and destroyed in cleanup, so no window state carries over
    // between tests.
    std::unique_ptr<TFPrincipal> janela;
    // ID of the template row inserted in initTestCase; uploads and conversions refer to the
    // template by this number.
    int idTemplate = 0;

    // Gives the bytes of retorno.csv in the documents folder, or an empty array when the file is
    // missing. Tests compare this before and after a failed or cancelled download.
    QByteArray retorno()
    {
        QFile f(documentos.filePath("retorno.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The input loaded and mapped as text, then a template opened on it (its output
    // format set as opening it does).
    void prepararTemplate(const QString &saida, const QString &delimitador = "0")
    {
        // gravarArquivo's result is queued as the path the next file dialog returns, so the click
        // below loads this two-row input without any user.
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), "id,nome\n1,Ana\n2,Rui\n"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        janela->ButtonSaidaTextClick();
        // Row 2 of the mapping, the "nome" field, is given the desired name NOME. The format tests
        // then expect NOME as that grid column's header.
        janela->tabelaConfig().setCelula(ColunaConfig::Desejado, 2, "NOME");
        // Only the output format and the delimiter vary between callers. The ID links the template
        // to the row stored on the server.
        janela->ObjetoTemplate =
            TTemplateVO{idTemplate, 1, {}, "t", {}, "TEXT", saida, "clientes", "clientes", "0", delimitador, {}, "N"};
        // The shared EstadoTrabalho value is set alongside the template, as opening a template
        // would set both.
        EstadoTrabalho::FormatoArquivoSaida = saida;
        // Stale memo text and a stale tree item are planted so each test can see whether
        // processing cleared or replaced them.
        janela->TMSFMXMemoTextoSaida->setPlainText("saída anterior");
        janela->TreeViewSaida->addTopLevelItem(new QTreeWidgetItem(QStringList{"árvore anterior"}));
    }

    // The texts the status bar's progress showed while acao ran, each as it was set.
    template <typename Acao>
    QStringList progressoDurante(Acao acao)
    {
        // The filter is installed before acao runs, so a bar created during the action is caught
        // by its ChildAdded.
        QStringList vistos;
        VigiaDeBarras vigia(vistos);
        janela->statusBar()->installEventFilter(&vigia);
        // atrasoMs is zero only while acao runs and is waited for, then set back to 500, the value
        // the dialog cancellation test also restores.
        TrabalhoJanela::atrasoMs = 0;
        acao();
        AguardarTrabalho(*janela);
        TrabalhoJanela::atrasoMs = 500;
        return vistos;
    }

    // Uploads the content as clientes.csv for the open template and waits for the work to end. The
    // checks require no error, a last warning reporting "registros processados", and
    // FBytesToTransfer equal to the file's size. Callers must set ObjetoTemplate first.
    void enviar(const QByteArray &conteudo)
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("clientes.csv"), conteudo));
        janela->UploadClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY2(dialogos.avisos.last().contains("registros processados"), qPrintable(dialogos.avisos.last()));
        QCOMPARE(janela->FBytesToTransfer, conteudo.size());
    }

private slots:
    void initTestCase()
    {
        // Set before the server and any window exist, so every download in the run goes to the
        // temporary folder.
        qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8());
        servidor_ = new ServidorReal;
        // plandora-lote, run beside the window, signs in as the same account.
        for (const QString &par : ServidorReal::ambienteConta())
            qputenv(qPrintable(par.section('=', 0, 0)), par.section('=', 1).toUtf8());
        qputenv("PLANDORA_DADOS_URL", servidor_->urlDados.toUtf8());
        qputenv("PLANDORA_EVENTOS_URL", servidor_->urlEventos.toUtf8());
        // One template row, "clientes", is inserted and written with the MD5 of its name. Its ID
        // is read only after aplicarAtualizacoes, from the row just stored.
        ClienteTabelaTemplate t;
        t.inserir();
        const TTemplateVO r{0, 1, {}, "clientes", {}, "TEXT", "SQL", "clientes", "clientes", "0", "1", {}, "N"};
        GravarTemplateNaLinha(t, r, r.Nome, GerarMD5(r.Nome));
        t.aplicarAtualizacoes();
        idTemplate = t.campoInteiro(QStringLiteral("ID"));
    }
    void cleanupTestCase() { delete servidor_; }
    // The dialogs are reset before the new window is built from them, so queues and recorded
    // messages start empty in every test.
    void init()
    {
        dialogos = DialogosRoteirizados();
        janela = std::make_unique<TFPrincipal>(dialogos);
    }
    void cleanup() { janela.reset(); }

    // Qt Test runs private slots in declaration order, so this test runs before any upload. That
    // is why the server's file list is expected to be empty here.
    void envio_cancelado_ou_sem_template_nada_envia()
    {
        // No template is open: only the warning appears, and no file dialog is asked for.
        janela->UploadClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos, QStringList{"Abra um template antes de enviar um arquivo."});
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        // The path queue is empty, so the scripted file dialog returns no file. That counts as a
        // cancel: no new warning is shown and nothing reaches the server.
        janela->UploadClick(); // the file dialog cancelled
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos.size(), 1);
        QCOMPARE(ConexaoEventos().listar(), QString());
    }

    // Each row gives the separator and delimiter codes and whether field names lead the output.
    // For example, "3" and "2" give semicolons and double quotes, while "-1" and "-1" with "S"
    // give plain commas plus the header line. Rows expecting "erro" must fail with one error.
    void processar_com_template_data()
    {
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<QString>("campos");
        QTest::addColumn<QString>("esperado"); // the output memo, or the error shown
        QTest::newRow("0 e 0") << "0"
                               << "0"
                               << "N"
                               << "1,Ana\n2,Rui";
        QTest::newRow("-1 e -1 com campos") << "-1"
                                            << "-1"
                                            << "S"
                                            << "id,nome\n1,Ana\n2,Rui";
        QTest::newRow("ponto e vírgula e aspas") << "3"
                                                 << "2"
                                                 << "N"
                                                 << "\"1\";\"Ana\"\n\"2\";\"Rui\"";
        QTest::newRow("separador sem item") << "4"
                                            << "0"
                                            << "N"
                                            << "erro";
        QTest::newRow("delimitador não numérico") << "0"
                                                  << "x"
                                                  << "N"
                                                  << "erro";
    }
    void processar_com_template()
    {
        QFETCH(QString, separador);
        QFETCH(QString, delimitador);
        QFETCH(QString, campos);
        QFETCH(QString, esperado);
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), "id,nome\n1,Ana\n2,Rui\n"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        janela->ButtonSaidaTextClick();
        // The three data columns fill the separator, delimiter and field-name positions of the
        // template. The output format is TEXT, so the result goes to the memo.
        TTemplateVO t{idTemplate, 1, {}, "t", {}, "TEXT", "TEXT", {}, {}, separador, delimitador, {}, campos};
        janela->ObjetoTemplate = t;
        janela->BotaoProcessarArquivoClick();
        AguardarTrabalho(*janela);
        // An error must name the template in quotes and leave the input grid with the column count
        // it had after loading.
        if (esperado == "erro") {
            QCOMPARE(dialogos.erros.size(), 1);
            QVERIFY(dialogos.erros[0].contains("\"t\""));
            QCOMPARE(janela->gradeEntrada().columnCount(), 3); // untouched
            return;
        }
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText().trimmed(), esperado);
    }

    void processar_com_template_por_formato_data()
    {
        QTest::addColumn<QString>("saida");
        QTest::newRow("EXCEL") << "EXCEL";
        QTest::newRow("JSON") << "JSON";
        QTest::newRow("XML") << "XML";
        QTest::newRow("nenhum formato") << "";
    }
    void processar_com_template_por_formato()
    {
        QFETCH(QString, saida);
        // The staging file is removed first, so its absence in the empty-format row cannot be left
        // over from the EXCEL row.
        QFile::remove(documentos.filePath("abc.csv"));
        // Delimiter "1" quotes values in single quotes, as the EXCEL row shows: "'1','Ana'".
        prepararTemplate(saida, "1");
        janela->BotaoProcessarArquivoClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(dialogos.avisos, QStringList());
        // The input grid is reshaped in every case: its headers carry the desired names.
        QCOMPARE(janela->gradeEntrada().celula(2, 1), QString("NOME"));
        QCOMPARE(janela->gradeEntrada().celula(2, 3), QString("Rui"));
        const QString memo = janela->TMSFMXMemoTextoSaida->toPlainText();
        QTreeWidgetItem *raiz = janela->TreeViewSaida->topLevelItem(0);
        if (saida == "EXCEL") {
            // As local processing: the lines in the memo, the staging file, the output grid.
            QCOMPARE(memo.trimmed(), QString("'1','Ana'\n'2','Rui'"));
            // The staging file ends its lines with CRLF, while the memo compared above uses LF.
            QCOMPARE(lerArquivo(documentos.filePath("abc.csv")), QByteArray("'1','Ana'\r\n'2','Rui'\r\n"));
            QCOMPARE(janela->gradeSaida().celula(1, 1), QString("'1'"));
            QCOMPARE(janela->gradeSaida().celula(2, 2), QString("'Rui'"));
            QCOMPARE(raiz, nullptr);
        } else if (!saida.isEmpty()) {
            // The tree of the mapping under the template's root name; no lines.
            QCOMPARE(memo, QString());
            QVERIFY(raiz);
            QCOMPARE(raiz->text(0), QString("clientes"));
            QCOMPARE(raiz->childCount(), 2);
            QVERIFY2(raiz->child(1)->text(0).startsWith("NOME"), qPrintable(raiz->child(1)->text(0)));
            QCOMPARE(janela->TreeViewSaida->topLevelItemCount(), 1);
        } else {
            // Nothing chosen: the output is cleared and nothing else is made.
            QCOMPARE(memo, QString());
            QCOMPARE(raiz, nullptr);
            QVERIFY(!QFile::exists(documentos.filePath("abc.csv")));
        }
    }

    void segunda_execucao_na_grade_remodelada()
    {
        // One mapping row that renames its field: the first run reshapes the grid, and the
        // second finds no field of that name any more.
        prepararTemplate("TEXT");
        // setRowCount(2) drops every mapping row but the first, which is then renamed to "codigo".
        // One run therefore outputs only the id values "1" and "2" and leaves a two-column grid.
        TabelaMapeamento &config = janela->tabelaConfig();
        config.setRowCount(2);
        config.setCelula(ColunaConfig::Desejado, 1, "codigo");
        janela->BotaoProcessarArquivoClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText().trimmed(), QString("1\n2"));
        QCOMPARE(janela->gradeEntrada().celula(1, 1), QString("codigo"));
        QCOMPARE(janela->gradeEntrada().columnCount(), 2);
        // The second run meets the reshaped grid. The mismatch is reported as a warning, not an
        // error, and both the grid and the memo keep the first run's result.
        janela->BotaoProcessarArquivoClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos, QStringList{"Devolve mensagem do servidor informando que arquivo não tem a mesma "
                                              "quantidade de colunas do template"});
        QCOMPARE(janela->gradeEntrada().celula(1, 1), QString("codigo"));
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText().trimmed(), QString("1\n2"));
    }

    void mapeamento_com_linha_a_mais_nao_muda_a_grade()
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), "id,nome\n1,Ana\n"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        janela->ButtonSaidaTextClick();
        TabelaMapeamento &config = janela->tabelaConfig();
        // One extra mapping row, named "sobra", makes the row count differ from the file's fields.
        // The run stops with the column-count warning before reshaping anything.
        config.setRowCount(config.rowCount() + 1);
        config.setCelula(0, config.rowCount() - 1, "sobra");
        janela->ObjetoTemplate = TTemplateVO{idTemplate, 1, {}, "t", {}, "TEXT", "TEXT", {}, {}, "1", "0", {}, "N"};
        const QString antes = janela->gradeEntrada().celula(2, 1);
        janela->BotaoProcessarArquivoClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos, QStringList{"Devolve mensagem do servidor informando que arquivo não tem a mesma "
                                              "quantidade de colunas do template"});
        QCOMPARE(janela->gradeEntrada().celula(2, 1), antes);
        QCOMPARE(janela->gradeEntrada().columnCount(), 3);
    }

    void enviar_baixar_e_substituir()
    {
        // A template with only the ID set is enough to enable upload and download.
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        enviar("id,nome\n1,Ana\n");
        janela->DownloadClick();
        AguardarTrabalho(*janela);
        const QString caminho = documentos.filePath("retorno.csv");
        QCOMPARE(dialogos.avisos.last(), "Download concluído... Arquivo salvo em: " + caminho);
        const QByteArray primeiro = retorno();
        QVERIFY(primeiro.contains("'Ana'"));
        // The downloaded file must match, byte for byte, what the server holds under retorno.csv.
        QCOMPARE(primeiro, ConexaoEventos().baixar("retorno.csv"));
        // The same bytes plandora-lote converter --template makes of that file.
        QProcess converter;
        // The plandora-lote program at PLANDORA_LOTE converts the same input with the same
        // template ID and writes to standard output ("-o -"). It is given up to 30 seconds.
        converter.start(PLANDORA_LOTE, {"converter", pasta.filePath("clientes.csv"), "--template",
                                        QString::number(idTemplate), "-o", "-"});
        QVERIFY(converter.waitForFinished(30000));
        QCOMPARE(converter.exitCode(), 0);
        QCOMPARE(primeiro, converter.readAllStandardOutput());
        QVERIFY(janela->TMSFMXMemoTextoSaida->toPlainText().contains("'Ana'"));

        // A second upload under the same name replaces the server's result: "Rui" is present and
        // "Ana" is gone.
        enviar("id,nome\n2,José\n3,Rui\n");
        janela->DownloadClick();
        AguardarTrabalho(*janela);
        QVERIFY(retorno().contains("'Rui'"));
        QVERIFY(!retorno().contains("'Ana'"));

        // The server gone: the failure is told and the file fetched before stays whole.
        const QByteArray antes = retorno();
        // With the server stopped, the download fails first. The next UploadClick finds an empty
        // path queue and is a cancel with no error. Only the upload with a queued file fails,
        // which makes two errors in that order.
        servidor_->parar();
        janela->DownloadClick();
        AguardarTrabalho(*janela);
        janela->UploadClick();
        AguardarTrabalho(*janela);
        dialogos.arquivos.enqueue(pasta.filePath("clientes.csv"));
        janela->UploadClick();
        AguardarTrabalho(*janela);
        // The server is restarted before the checks, so a failed check still leaves it running for
        // the tests that follow.
        servidor_->iniciar();
        QCOMPARE(dialogos.erros.size(), 2);
        QVERIFY2(dialogos.erros[0].startsWith("O download falhou: "), qPrintable(dialogos.erros[0]));
        QVERIFY2(dialogos.erros[1].startsWith("O envio falhou: "), qPrintable(dialogos.erros[1]));
        // The failure message must carry a cause after its fixed prefix.
        QVERIFY(dialogos.erros[0].size() > QString("O download falhou: ").size());
        QCOMPARE(retorno(), antes);
    }

    void arquivos_no_servidor()
    {
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        const QByteArray enviado = "id,nome\n7,Zoé\n8,Íris Maia\n";
        enviar(enviado);
        const QString destino = documentos.filePath("clientes.csv");
        // The destination is removed so the first download does not meet the replace question.
        QFile::remove(destino);
        bool visto = false;
        // Runs acao on the dialog once it shows, then closes it (a failed check inside acao
        // cannot leave the test waiting on it).
        std::function<void(std::function<void(DialogoArquivosServidor *)>, int)> noDialogo =
            [&](std::function<void(DialogoArquivosServidor *)> acao, int tentativas) {
                // acao and tentativas are captured by value because this call has returned when
                // the timer fires. noDialogo is captured by reference so it can re-arm itself: up
                // to 500 tries 10 ms apart, about five seconds. FileListClick returns only after
                // the dialog closes, so the timer is armed before the click.
                QTimer::singleShot(10, [&, acao, tentativas] {
                    auto *d = janela->findChild<DialogoArquivosServidor *>();
                    if (!d || !d->isVisible()) {
                        if (tentativas > 0)
                            noDialogo(acao, tentativas - 1);
                        return;
                    }
                    acao(d);
                    // A download started by acao runs on the dialog's worker: its end is
                    // waited for, as closing the dialog would stop it.
                    static_cast<void>(QTest::qWaitFor([d] { return !d->trabalho().emCurso(); }, 60000));
                    d->reject();
                    visto = true;
                });
            };
        noDialogo([&](DialogoArquivosServidor *d) {
            QCOMPARE(d->windowTitle(), QString("Arquivos no Servidor"));
            QAbstractItemModel *m = d->Tabela->model();
            QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("Nome"));
            QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Tamanho"));
            QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("Data"));
            QCOMPARE(d->focusWidget(), d->Tabela);
            // Sorted by name at first; a click on a column's title sorts by it.
            QStringList nomes;
            for (int r = 0; r < m->rowCount(); ++r)
                nomes << m->index(r, 0).data().toString();
            // Only these two names exist because every upload in the run uses clientes.csv, and
            // the server names its result retorno.csv.
            QCOMPARE(nomes, (QStringList{"clientes.csv", "retorno.csv"}));
            // The click hits 5 pixels inside the "Tamanho" header section. Whichever direction it
            // sorts, the raw sizes under Qt::UserRole + 1 must follow the indicator's order.
            QTest::mouseClick(d->Tabela->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(d->Tabela->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
            const bool crescente = d->Tabela->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
            const qint64 primeiro = m->index(0, 1).data(Qt::UserRole + 1).toLongLong();
            const qint64 segundo = m->index(1, 1).data(Qt::UserRole + 1).toLongLong();
            QVERIFY(crescente ? primeiro <= segundo : primeiro >= segundo);
            // The date column must contain the current year's last two digits, as QString::number
            // writes them, without a leading zero.
            QVERIFY(m->index(0, 2).data().toString().contains(QString::number(QDate::currentDate().year() % 100)));
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString() == "clientes.csv") {
                    // The raw size kept for the listed file equals the bytes uploaded, and that
                    // row becomes current so Return downloads it.
                    QCOMPARE(m->index(r, 1).data(Qt::UserRole + 1).toLongLong(), enviado.size());
                    d->Tabela->setCurrentIndex(m->index(r, 0));
                }
            QTest::keyClick(d->Tabela, Qt::Key_Return);
        }, 500);
        janela->FileListClick();
        QVERIFY(visto);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(dialogos.avisos.last(), "Arquivo \"clientes.csv\" baixado em: " + destino);
        QCOMPARE(lerArquivo(destino), enviado);

        // A file of that name in the documents folder is replaced only when the user says so.
        gravarArquivo(destino, "meu");
        visto = false;
        // The queued "no" answers the replace question, so the click on Baixar leaves "meu" in
        // place.
        dialogos.respostas.enqueue(Resposta::Nao);
        noDialogo([](DialogoArquivosServidor *d) { d->BotaoBaixar->click(); }, 500);
        janela->FileListClick();
        QVERIFY(visto);
        QCOMPARE(dialogos.perguntas.last(), "O arquivo " + destino + " já existe. Deseja substituí-lo?");
        QCOMPARE(lerArquivo(destino), QByteArray("meu"));
    }

    // The dialog's download stopped by "Cancelar", Escape or closing the dialog while it
    // waits on a server that never answers: nothing is told as a failure, the older file
    // is as it was and no half file lies beside it.
    void arquivos_no_servidor_download_cancelado_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Cancelar") << "Cancelar";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("fechando") << "fechando";
    }
    void arquivos_no_servidor_download_cancelado()
    {
        QFETCH(QString, como);
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        enviar("id,nome\n1,Ana\n");
        const QString destino = documentos.filePath("clientes.csv");
        // An older file sits at the destination, and the listing taken right after is the folder's
        // expected final state.
        gravarArquivo(destino, "o anterior\n");
        const QStringList arquivos = QDir(documentos.path()).entryList(QDir::Files);
        QTcpServer mudo; // takes the request and never answers
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> conexoes;
        connect(&mudo, &QTcpServer::newConnection, this, [&] { conexoes << mudo.nextPendingConnection(); });
        const QByteArray url = qgetenv("PLANDORA_EVENTOS_URL");
        // The queued "yes" answers the replace question, so the download really starts against the
        // mute server.
        dialogos.respostas.enqueue(Resposta::Sim);
        bool visto = false;
        QString barra, mensagem;
        // The defaults are the failing values, so if the timer never finds the dialog, the checks
        // below fail.
        bool botoesDuranteDownload = true, botoesDepois = false, esperando = false, parou = false;
        std::function<void(int)> noDialogo = [&](int tentativas) {
            QTimer::singleShot(10, [&, tentativas] {
                auto *d = janela->findChild<DialogoArquivosServidor *>();
                if (!d || !d->isVisible()) {
                    if (tentativas > 0)
                        noDialogo(tentativas - 1);
                    return;
                }
                visto = true;
                // The list came from the real server; the download goes to the mute one.
                qputenv("PLANDORA_EVENTOS_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(mudo.serverPort()));
                QAbstractItemModel *m = d->Tabela->model();
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->index(r, 0).data().toString() == "clientes.csv")
                        d->Tabela->setCurrentIndex(m->index(r, 0));
                TrabalhoJanela::atrasoMs = 0;
                d->BotaoBaixar->click();
                QPushButton *cancelar = nullptr;
                // The wait needs both the Cancelar button in the dialog's bar and a connection
                // accepted by the mute server, so cancelling surely happens mid-request.
                esperando = QTest::qWaitFor([&] {
                    cancelar = d->barra()->findChild<QPushButton *>("BotaoCancelarProgresso");
                    return cancelar && !conexoes.isEmpty();
                }, 10000);
                if (auto *progresso = d->barra()->findChild<QProgressBar *>())
                    barra = progresso->text();
                botoesDuranteDownload = d->BotaoBaixar->isEnabled() || d->BotaoFechar->isEnabled();
                if (como == "Cancelar" && cancelar)
                    QTest::mouseClick(cancelar, Qt::LeftButton);
                else if (como == "Escape")
                    QTest::keyClick(d->Tabela, Qt::Key_Escape);
                else
                    d->reject(); // the dialog's close button, or the window's
                // atrasoMs is set back to 500 only after the work has stopped.
                parou = QTest::qWaitFor([d] { return !d->trabalho().emCurso(); }, 10000);
                TrabalhoJanela::atrasoMs = 500;
                // Read before the dialog closes. For "fechando", the dialog is already closing, so
                // the message and button checks are skipped for that row.
                mensagem = d->barra()->currentMessage();
                botoesDepois = d->BotaoBaixar->isEnabled() && d->BotaoFechar->isEnabled();
                d->reject();
            });
        };
        noDialogo(500);
        QElapsedTimer relogio;
        relogio.start();
        janela->FileListClick();
        // The real server's address is restored right after the dialog closes, before any check
        // can end the test.
        qputenv("PLANDORA_EVENTOS_URL", url);
        QVERIFY(visto);
        QVERIFY2(esperando, "the download waits on the server under a bar with Cancelar");
        QVERIFY(parou);
        QVERIFY2(relogio.elapsed() < 10000, "stopped at once, not by the time-out");
        QVERIFY2(barra.startsWith("Baixando clientes.csv"), qPrintable(barra));
        QVERIFY(!botoesDuranteDownload);
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY(!dialogos.avisos.last().startsWith("Arquivo \"clientes.csv\" baixado"));
        if (como != "fechando") {
            QCOMPARE(mensagem, QString("Download cancelado."));
            QVERIFY(botoesDepois);
        }
        QCOMPARE(lerArquivo(destino), QByteArray("o anterior\n"));
        QCOMPARE(QDir(documentos.path()).entryList(QDir::Files), arquivos); // no half file beside it
        // The sockets accepted by the mute server are deleted here.
        qDeleteAll(conexoes);
    }

    void transferencias_mostram_os_bytes()
    {
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        QByteArray grande = "id,nome\n";
        // Lines are appended until the file reaches 4 MiB (4194304 bytes), so the transfer passes
        // through several progress steps.
        for (int i = 0; grande.size() < 4 * 1024 * 1024; ++i)
            grande += QByteArray::number(i) + ",um nome qualquer de exemplo\n";
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("clientes.csv"), grande));
        const QStringList envio = progressoDurante([&] { janela->UploadClick(); });
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY2(envio.filter(QRegularExpression("^Enviando .+ de .+")).size() > 0, qPrintable(envio.join(" | ")));
        const QStringList download = progressoDurante([&] { janela->DownloadClick(); });
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY2(download.filter(QRegularExpression("^Baixando .+ de .+")).size() > 0,
                 qPrintable(download.join(" | ")));
        QCOMPARE(retorno(), ConexaoEventos().baixar("retorno.csv"));
        // Once the download has finished, no progress bar is left in the status bar.
        QVERIFY(!janela->statusBar()->findChild<QProgressBar *>());
    }

    // "Cancelar" or Escape while a transfer waits on a server that never answers: it stops
    // at once, nothing is told as a failure, and the documents folder is as it was.
    void transferencia_cancelada_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("escape");
        QTest::newRow("envio, Cancelar") << false << false;
        QTest::newRow("envio, Escape") << false << true;
        QTest::newRow("download, Cancelar") << true << false;
        QTest::newRow("download, Escape") << true << true;
    }
    void transferencia_cancelada()
    {
        QFETCH(bool, download);
        QFETCH(bool, escape);
        QTcpServer mudo; // takes the request and never answers
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> conexoes;
        connect(&mudo, &QTcpServer::newConnection, this, [&] { conexoes << mudo.nextPendingConnection(); });
        // The window is shown for the scripted cancellation.
        janela->show();
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        // An older result stands in the documents folder, and the listing taken right after is the
        // folder's expected final state.
        gravarArquivo(documentos.filePath("retorno.csv"), "o download anterior\n");
        const QStringList arquivos = QDir(documentos.path()).entryList(QDir::Files);
        const QByteArray url = qgetenv("PLANDORA_EVENTOS_URL");
        qputenv("PLANDORA_EVENTOS_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(mudo.serverPort()));
        // Only an upload needs a file from the dialog; a download asks for none.
        if (!download)
            dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("clientes.csv"), "id,nome\n1,Ana\n"));
        CancelamentoRoteirizado cancelamento;
        cancelamento.escape = escape;
        QElapsedTimer relogio;
        relogio.start();
        // CancelamentoRoteirizado triggers the transfer and presses Cancelar, or Escape when
        // escape is set. It counts how many times it cancelled, and exactly one cancel is
        // expected.
        cancelamento.executar(*janela, [&] { download ? janela->DownloadClick() : janela->UploadClick(); });
        qputenv("PLANDORA_EVENTOS_URL", url);
        QCOMPARE(cancelamento.cancelamentos, 1);
        QVERIFY2(relogio.elapsed() < 10000, "stopped at once, not by the time-out");
        QCOMPARE(dialogos.erros, QStringList());
        // A cancel shows no warning and no error; it is reported only in the status bar.
        QCOMPARE(dialogos.avisos, QStringList());
        QCOMPARE(janela->statusBar()->currentMessage(),
                 download ? QString("Download cancelado.") : QString("Envio cancelado."));
        QVERIFY(!janela->statusBar()->findChild<QProgressBar *>());
        QCOMPARE(retorno(), QByteArray("o download anterior\n"));
        QCOMPARE(QDir(documentos.path()).entryList(QDir::Files), arquivos); // no half file beside it
        qDeleteAll(conexoes);
    }

    void servidor_que_cai_no_meio_do_download()
    {
        // A server that announces a long answer, sends its start and drops the connection.
        QTcpServer queCai;
        QVERIFY(queCai.listen(QHostAddress::LocalHost));
        // Each request is read and answered with a Content-Length of 100000, but only 5000 bytes
        // follow before the connection is closed. The download must treat the short body as a
        // failure.
        connect(&queCai, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *conexao = queCai.nextPendingConnection();
            connect(conexao, &QTcpSocket::readyRead, conexao, [conexao] {
                conexao->readAll();
                conexao->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                               "Content-Length: 100000\r\n\r\n"
                               + QByteArray(5000, 'x'));
                conexao->flush();
                conexao->disconnectFromHost();
            });
        });
        gravarArquivo(documentos.filePath("retorno.csv"), "o download anterior\n");
        const QStringList arquivos = QDir(documentos.path()).entryList(QDir::Files);
        const QByteArray url = qgetenv("PLANDORA_EVENTOS_URL");
        qputenv("PLANDORA_EVENTOS_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(queCai.serverPort()));
        janela->DownloadClick();
        AguardarTrabalho(*janela);
        // The real server's address is restored right after the download, before any check can end
        // the test.
        qputenv("PLANDORA_EVENTOS_URL", url);
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY2(dialogos.erros[0].startsWith("O download falhou: A conexão com o servidor de eventos"),
                 qPrintable(dialogos.erros[0]));
        QCOMPARE(retorno(), QByteArray("o download anterior\n"));
        QCOMPARE(QDir(documentos.path()).entryList(QDir::Files), arquivos); // no half file beside it
    }
};

// QTEST_MAIN builds the application the widgets need and runs the private slots in declaration
// order. The included moc output supplies Q_OBJECT's code for this .cpp class.
QTEST_MAIN(TesteEventosJanela)
#include "teste_eventos_janela.moc"
