// Templates in the main window against a real data server: saving a layout under a name,
// opening it back (formats, options, mapping, preview), saving again in place, and what
// the user sees when the list is empty, the dialog is cancelled or the server goes away.
#include "servicos/biblioteca.h"
#include "templates/cliente_template.h"
#include "app/dialogo_template.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "dialogo_template_teste.h"
#include "janela_de_teste.h"
#include "templates/registro_template.h"
#include "templates/texto_grade.h"
#include "templates/texto_registros.h"
#include "cancelamento_roteirizado.h"
#include "json_grande.h"
#include "../apoio.h"
#include "../servidor_real.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// The test slots share one real data server and its stored rows, but each slot gets a fresh
// window. QtTest runs the slots in the order they are declared, which is why the empty-list test
// comes first and later tests see the templates saved before them.
class TesteTemplatesJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    // Created in initTestCase and deleted in cleanupTestCase, so one server lives for the whole
    // run.
    ServidorReal *servidor_ = nullptr;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    // Queues the file path as the answer to the next file dialog, clicks the text input button,
    // waits for the worker to finish, and fails on any error message.
    void carregarTexto(const QByteArray &conteudo)
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), conteudo));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
    }

    // The stored rows, read by a client of its own.
    QList<TTemplateVO> guardados()
    {
        // Each row is reached with irPara and read back through LerTemplateDaLinha, so the list
        // follows the order the client returns and includes rows of other accounts.
        ClienteTabelaTemplate t;
        t.abrir();
        QList<TTemplateVO> lista;
        for (int i = 0; i < t.linhas(); ++i) {
            t.irPara(i);
            lista << LerTemplateDaLinha(t);
        }
        return lista;
    }

    // Linear search over a new read of the table; a missing Id gives a default TTemplateVO, whose
    // Id the tests take as 0 to mean "no such row".
    TTemplateVO guardado(int id)
    {
        for (const TTemplateVO &t : guardados())
            if (t.Id == id)
                return t;
        return {};
    }

    // Writes the row directly through the table client, not through the window, with the name's
    // MD5 as its second key, and returns the ID the server assigned once the updates are applied.
    int guardar(TTemplateVO r)
    {
        ClienteTabelaTemplate t;
        t.inserir();
        GravarTemplateNaLinha(t, r, r.Nome, GerarMD5(r.Nome));
        t.aplicarAtualizacoes();
        return t.campoInteiro(QStringLiteral("ID"));
    }

    // A stored mapping of one row: the input's "id" as "codigo".
    static QString idCodigo()
    {
        // Column 1 holds the field: row 0 is its name in the input and row 1 the name wanted in
        // the output.
        TabelaMapeamento tabela;
        tabela.setRowCount(2);
        tabela.setCelula(0, 1, "id");
        tabela.setCelula(1, 1, "codigo");
        return EscreverTextoGrade(tabela);
    }

    void abrir(const QString &nome)
    {
        // The script is registered before the click that shows the dialog. It selects the row by
        // name and presses Return in the grid, which opens it as a user would.
        noDialogo([nome](TFTemplate *d) {
            selecionar(d, nome);
            QTest::keyClick(d->TMSFNCGridTemplate, Qt::Key_Return);
        });
        janela->BotaoAbrirTemplateClick();
    }

private slots:
    void initTestCase()
    {
        // Both variables are set before any window exists, so every window built in this run
        // points at the temporary folder and the shared server.
        qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8());
        servidor_ = new ServidorReal;
        qputenv("PLANDORA_DADOS_URL", servidor_->urlDados.toUtf8());
    }
    void cleanupTestCase() { delete servidor_; }
    // AbrirJanelaDeTeste gives each test a new window tied to dialogos.
    void init() { janela = AbrirJanelaDeTeste(dialogos); }
    void cleanup() { janela.reset(); }

    // First, while the table is still empty.
    void lista_vazia_e_cancelar()
    {
        QString pressionado;
        noDialogo([&](TFTemplate *d) {
            // The dialog opens with the grid focused and empty, and in open mode: Abrir visible
            // and Salvar hidden.
            QCOMPARE(d->focusWidget(), d->TMSFNCGridTemplate);
            QCOMPARE(d->TMSFNCGridTemplate->model()->rowCount(), 0);
            QVERIFY(d->BotaoAbrir->isVisibleTo(d) && !d->BotaoSalvar->isVisibleTo(d));
            d->BotaoAbrirClick();
        });
        janela->BotaoAbrirTemplateClick();
        // Pressing Abrir with no row selected still leaves an empty template object, Id 0, while
        // the status bar and output format stay blank.
        QVERIFY(janela->ObjetoTemplate && janela->ObjetoTemplate->Id == 0);
        QCOMPARE(janela->LabelLayoutAberto->text(), QString(" "));
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString());

        // With one row stored, Escape in the grid closes the dialog without opening anything: no
        // template object, no output format, the input panel still shown, and no message at all.
        guardar(TTemplateVO{0, 1, {}, "um", {}, "TEXT", "SQL", "t", "t", "1", "0", {}, "N"});
        janela->ObjetoTemplate.reset();
        noDialogo([](TFTemplate *d) { QTest::keyClick(d->TMSFNCGridTemplate, Qt::Key_Escape); });
        janela->BotaoAbrirTemplateClick();
        QVERIFY(!janela->ObjetoTemplate);
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString());
        QVERIFY(janela->CheckBoxExibirPanelEntrada->isChecked());
        QCOMPARE(dialogos.avisos + dialogos.erros, QStringList());
    }

    void salvar_abrir_e_salvar_no_lugar()
    {
        // With nothing loaded and no template, saving only warns; the message is cleared so later
        // indexes start at zero.
        janela->BotaoSalvarTemplateClick();
        QCOMPARE(dialogos.avisos, QStringList{"Configure primeiro o template para depois salvá-lo."});
        dialogos.avisos.clear();

        carregarTexto("id,nome\n1,Maria\n");
        janela->ButtonSaidaSqlClick();
        janela->EditNomeTabela->setText("clientes");
        // Separator index 3 and delimiter index 1 are stored as the strings "3" and "1", as
        // checked below.
        janela->ComboBoxSeparador->setCurrentIndex(3);
        janela->ComboBoxDelimitador->setCurrentIndex(1);
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->tabelaConfig().setCelula(1, 1, "codigo");
        // The row count before saving lets the new rows be sliced off later, whatever earlier
        // tests left behind.
        const int antes = guardados().size();

        // A new template, named in the dialog, becomes the open one; asked, a second save
        // makes a second one (its name must differ).
        const QStringList nomes{"Clientes SQL", "Clientes SQL 2"};
        // The first pass only asks whether to save. The second pass is first asked whether to make
        // a new template instead of overwriting the open one, hence the extra Sim, and the
        // questions recorded below come in that order.
        for (int vez = 0; vez < 2; ++vez) {
            if (vez == 1)
                dialogos.respostas.enqueue(Resposta::Sim); // a new template, not the open one
            dialogos.respostas.enqueue(Resposta::Sim);
            noDialogo([&](TFTemplate *d) {
                // Over the window, not in its place; the user types the name at once.
                QVERIFY(d->width() < janela->width() * 0.85 && d->height() < janela->height() * 0.85);
                QVERIFY(d->width() > janela->width() / 2 && d->height() > janela->height() / 2);
                QVERIFY(janela->geometry().contains(d->geometry()));
                QCOMPARE(d->focusWidget(), d->EditNomeTemplate);
                // The user field shows GerarMD5 of "1" before anything is typed.
                QCOMPARE(d->EditIDUsuario->text(), GerarMD5("1"));
                QVERIFY(!d->EditNomeTemplate->isReadOnly());
                QVERIFY(!d->BotaoAbrir->isVisibleTo(d) && !d->BotaoExcluir->isVisibleTo(d));
                QTest::keyClicks(d->EditNomeTemplate, nomes[vez]);
                // The template id field follows the name as it is typed, holding the MD5 of the
                // text so far.
                QCOMPARE(d->EditIDTemplate->text(), GerarMD5(nomes[vez]));
                d->BotaoSalvarClick();
            });
            janela->BotaoSalvarTemplateClick();
            // value() gives an empty string for a missing index, so a missing confirmation fails
            // the comparison instead of stopping the test on a bad index.
            QCOMPARE(dialogos.avisos.value(vez), QString("Template salvo com sucesso"));
            QCOMPARE(janela->ObjetoTemplate->Nome, nomes[vez]);
            // The open template is the row just written: its Id equals the last stored row.
            QCOMPARE(janela->ObjetoTemplate->Id, guardados().last().Id);
            QCOMPARE(janela->LabelLayoutAberto->text(), nomes[vez]); // the status bar names it
        }
        QCOMPARE(dialogos.perguntas, (QStringList{"Você gostaria de salvar o template?",
                                                  "Você deseja criar um novo template?",
                                                  "Você gostaria de salvar o template?"}));
        const QList<TTemplateVO> salvos = guardados().mid(antes);
        QCOMPARE(salvos.size(), 2);
        const TTemplateVO &s = salvos.first();
        QCOMPARE(s.Md5Nome, GerarMD5("Clientes SQL"));
        // The table name is also stored as the root node name, and the check box as "S".
        QCOMPARE(QStringList({s.FormatoEntrada, s.FormatoSaida, s.NomeTabela, s.NomeNoRaiz, s.Separador, s.Delimitador,
                              s.InserirCampos}),
                 QStringList({"TEXT", "SQL", "clientes", "clientes", "3", "1", "S"}));
        QCOMPARE(s.Configuracoes, EscreverTextoGrade(janela->tabelaConfig()));

        // Opened into a window whose options say otherwise.
        janela->ComboBoxSeparador->setCurrentIndex(0);
        janela->EditNomeTabela->clear();
        janela->tabelaConfig().setCelula(1, 1, "outro");
        abrir("Clientes SQL");
        QCOMPARE(janela->ObjetoTemplate->Id, s.Id);
        QCOMPARE(janela->LabelLayoutAberto->text(), QString("Clientes SQL"));
        QCOMPARE(janela->EditNomeTabela->text(), QString("clientes"));
        QCOMPARE(janela->ComboBoxSeparador->currentIndex(), 3);
        QCOMPARE(janela->tabelaConfig().celula(1, 1), QString("codigo"));
        // Opening a template hides the input panel and unticks its check box.
        QVERIFY(!janela->CheckBoxExibirPanelEntrada->isChecked() && !janela->PanelEntrada->isVisible());
        // The preview is built again with the stored mapping and separator: "id" becomes "codigo",
        // and the values are joined with ';'.
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(),
                 QString("INSERT INTO clientes (codigo;nome) VALUES ('1';'Maria');"));

        // The list moved to the other copy and was cancelled: the save still writes its own row.
        noDialogo([](TFTemplate *d) {
            // The last row is the second copy, but cancelling means the first copy stays open, so
            // the save below must write to s.Id.
            d->TMSFNCGridTemplate->setCurrentIndex(
                d->TMSFNCGridTemplate->model()->index(d->TMSFNCGridTemplate->model()->rowCount() - 1, 0));
            d->BotaoCancelarClick();
        });
        janela->BotaoAbrirTemplateClick();
        janela->ButtonSaidaTextClick();
        janela->ComboBoxSeparador->setCurrentIndex(2);
        // Set to EXCEL on purpose: the row checked below still records TEXT as its input format.
        EstadoTrabalho::FormatoArquivoEntrada = "EXCEL";
        dialogos = DialogosRoteirizados();
        // Nao refuses a new template, so the save goes in place; Sim confirms the save.
        dialogos.respostas << Resposta::Nao << Resposta::Sim;
        noDialogo([](TFTemplate *d) {
            QVERIFY(d->EditNomeTemplate->isReadOnly());
            QCOMPARE(d->EditNomeTemplate->text(), QString("Clientes SQL"));
            d->BotaoSalvarClick();
        });
        janela->BotaoSalvarTemplateClick();
        QCOMPARE(dialogos.perguntas,
                 (QStringList{"Você deseja criar um novo template?", "Você gostaria de salvar o template?"}));
        QCOMPARE(dialogos.erros, QStringList());
        // Saving in place adds no row: the count is still antes + 2, and only the row of s.Id
        // changed, while the second copy keeps SQL output.
        QCOMPARE(guardados().size(), antes + 2);
        const TTemplateVO novo = guardado(s.Id);
        QCOMPARE(QStringList({novo.Nome, novo.FormatoEntrada, novo.FormatoSaida, novo.Separador}),
                 QStringList({"Clientes SQL", "TEXT", "TEXT", "2"}));
        QCOMPARE(guardado(salvos.last().Id).FormatoSaida, QString("SQL"));

        // "Fechar Template": back to local work, with the input panel.
        janela->BotaoFecharTemplate->trigger();
        QVERIFY(!janela->ObjetoTemplate);
        QCOMPARE(janela->LabelLayoutAberto->text(), QString(" "));
        QVERIFY(janela->CheckBoxExibirPanelEntrada->isChecked() && janela->PanelEntrada->isVisible());
        QVERIFY(janela->CheckBoxExibirPanelSaida->isEnabled());
        // A second close, with nothing open, only warns.
        janela->BotaoFecharTemplate->trigger();
        QCOMPARE(dialogos.avisos.last(), QString("Nenhum template está aberto."));
    }

    void excluir_renomear_e_ordenar_na_lista()
    {
        // One row belongs to the default account and one to a second account made here; the
        // default account is signed in again before the dialog opens.
        const int id = guardar(TTemplateVO{0, 1, {}, "para renomear", {}, "TEXT", "SQL", "t", "t", "1", "0", {}, "N"});
        servidor_->criarConta("outra@plandora.test", "outra senha");
        ServidorReal::entrar("outra@plandora.test", "outra senha");
        const int alheio = guardar(TTemplateVO{0, 1, {}, "da outra", {}, "TEXT", "SQL", "t", "t", "1", "0", {}, "N"});
        ServidorReal::entrar(ServidorReal::kEmail, ServidorReal::kSenha);

        dialogos = DialogosRoteirizados();
        // One Sim for each delete confirmation; the refused delete still asks first.
        dialogos.respostas << Resposta::Sim << Resposta::Sim;
        noDialogo([&](TFTemplate *d) {
            QVERIFY(d->BotaoExcluir->isVisibleTo(d) && d->BotaoRenomear->isVisibleTo(d));
            QAbstractItemModel *m = d->TMSFNCGridTemplate->model();
            QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("Dono"));
            // Sorting column 0 descending must put the row stored last, alheio, at the top, with
            // its owner's email in column 2.
            d->TMSFNCGridTemplate->sortByColumn(0, Qt::DescendingOrder);
            QCOMPARE(m->index(0, 0).data().toString(), QString::number(alheio));
            QCOMPARE(m->index(0, 2).data().toString(), QString("outra@plandora.test"));
            selecionar(d, "para renomear");
            d->EditNovoNome->setText("renomeado");
            d->BotaoRenomearClick();
            // Finding the row by its new name shows the rename took effect in the list at once.
            selecionar(d, "renomeado");
            selecionar(d, "da outra");
            // Deleting a row of another account is refused with one error, and that row stays.
            d->BotaoExcluirClick();
            selecionar(d, "renomeado");
            d->BotaoExcluirClick();
            // After its own delete, no row in the list carries the renamed name.
            for (int r = 0; r < m->rowCount(); ++r)
                QVERIFY(m->index(r, 1).data().toString() != "renomeado");
            d->BotaoCancelarClick();
        });
        janela->BotaoAbrirTemplateClick();
        QCOMPARE(dialogos.perguntas,
                 (QStringList{"Você deseja excluir o template \"da outra\"? Ele deixa de existir para toda a equipe.",
                              "Você deseja excluir o template \"renomeado\"? Ele deixa de existir para toda a equipe."}));
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY2(dialogos.erros.first().contains("só o dono pode"), qPrintable(dialogos.erros.first()));
        // The own row is gone from the server, so the lookup falls back to Id 0, while the other
        // account's row is still there.
        QCOMPARE(guardado(id).Id, 0);
        QCOMPARE(guardado(alheio).Nome, QString("da outra"));
    }

    // A template that keeps a record path for the loaded JSON has it read on the worker
    // before it opens: "Cancelar" leaves the window without it, as it was; let be, it opens
    // on the records.
    void abrir_template_que_le_registros()
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("grande.json"), JsonDeMuitosRegistros()));
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        // The JSON load may leave messages behind; they are cleared so the checks below see only
        // those from opening the template.
        dialogos.erros.clear();
        dialogos.avisos.clear();
        const QString primeiraColuna = janela->gradeEntrada().celula(1, 1);
        guardar(TTemplateVO{0, 1, {}, "registros", {}, "JSON", "TEXT", "t", "t", "1", "0",
                            idCodigo() + EscreverRegistrosNoTexto({"resultados", {}}), "N"});
        janela->show();
        CancelamentoRoteirizado cancelamento;
        // The helper runs the open and cancels the worker once, noting the progress bar's text at
        // that moment.
        cancelamento.executar(*janela, [&] { abrir("registros"); });
        QCOMPARE(cancelamento.cancelamentos, 1);
        QVERIFY2(cancelamento.textoDaBarra.startsWith("Lendo os registros do template"),
                 qPrintable(cancelamento.textoDaBarra));
        // After the cancel, no template is open, no record reading is active, the input grid still
        // holds the original first cell and the status bar is blank.
        QVERIFY(!janela->ObjetoTemplate);
        QVERIFY(!janela->registrosEntrada().ativo());
        QCOMPARE(janela->gradeEntrada().celula(1, 1), primeiraColuna);
        QCOMPARE(janela->LabelLayoutAberto->text().trimmed(), QString());

        abrir("registros");
        // Without a cancel the open waits for the worker, then the grid shows the records under
        // "resultados".
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY(janela->ObjetoTemplate);
        QCOMPARE(janela->ObjetoTemplate->Nome, QString("registros"));
        QCOMPARE(janela->LabelLayoutAberto->text(), QString("registros"));
        QCOMPARE(janela->registrosEntrada().registro, QString("resultados"));
        QCOMPARE(janela->gradeEntrada().celula(1, 1), QString("id"));
        // Row 1 holds the field names, so row 50001 is the 50000th record, whose cell the test
        // expects to read 49999.
        QCOMPARE(janela->gradeEntrada().celula(1, 50001), QString("49999"));
        QCOMPARE(janela->tabelaConfig().celula(1, 1), QString("codigo"));
    }

    void abrir_template_de_arvore_sem_entrada_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::newRow("JSON") << "JSON";
        QTest::newRow("XML") << "XML";
    }
    void abrir_template_de_arvore_sem_entrada()
    {
        QFETCH(QString, formato);
        // Row 0 of column 1 holds a label, row 1 the field "pais" and row 2 its value "Brasil",
        // which the tree preview shows as the root's child.
        TabelaMapeamento tabela;
        tabela.setRowCount(2);
        tabela.setCelula(1, 0, "Nome Campo Desejado");
        tabela.setCelula(1, 1, "pais");
        tabela.setCelula(2, 1, "Brasil");
        const QString nome = "arvore " + formato;
        guardar(
            TTemplateVO{0, 1, {}, nome, {}, "TEXT", formato, "", "raiz", "2", "1", EscreverTextoGrade(tabela), "S"});
        abrir(nome);
        // With no input loaded, opening warns once, yet still applies the formats, options,
        // mapping and tree preview checked below.
        QCOMPARE(dialogos.avisos, QStringList{"Em breve. Aguarde!"});
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("TEXT"));
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, formato);
        QCOMPARE(janela->EditNomeTabela->text(), QString("raiz"));
        QCOMPARE(janela->ComboBoxSeparador->currentIndex(), 2);
        QVERIFY(janela->CheckBoxIncluirCampos->isChecked());
        QCOMPARE(janela->tabelaConfig().celula(1, 0), QString("Nome Campo Desejado"));
        QTreeWidgetItem *raiz = janela->TreeViewSaida->topLevelItem(0);
        QVERIFY(raiz);
        QCOMPARE(raiz->text(0), QString("raiz"));
        QCOMPARE(raiz->child(0)->text(0), QString("pais: 'Brasil'"));
    }

    void opcoes_guardadas_invalidas_data()
    {
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("delimitador");
        QTest::addColumn<QString>("citado");
        QTest::newRow("separador nao numerico") << "x"
                                                << "0"
                                                << "\"x\"";
        QTest::newRow("separador fora da lista") << "9"
                                                 << "0"
                                                 << "\"9\"";
        QTest::newRow("delimitador fora da lista") << "1"
                                                   << "3"
                                                   << "\"3\"";
        QTest::newRow("separador vazio") << ""
                                         << "0"
                                         << "\"\"";
    }
    void opcoes_guardadas_invalidas()
    {
        QFETCH(QString, separador);
        QFETCH(QString, delimitador);
        QFETCH(QString, citado);
        // The data tag makes a distinct name for each row, since rows stored by earlier rows
        // remain in the table.
        const QString nome = "opções " + QString(QTest::currentDataTag());
        guardar(TTemplateVO{0, 1, {}, nome, {}, "TEXT", "SQL", "t", "t", separador, delimitador, "5,1\r\n", "N"});
        abrir(nome);
        QCOMPARE(dialogos.erros.size(), 1);
        // The error must name the template in quotes and quote the refused value.
        QVERIFY2(dialogos.erros.first().contains("\"" + nome + "\"") && dialogos.erros.first().contains(citado),
                 qPrintable(dialogos.erros.first()));
        // Nothing in the window changed.
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString());
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString());
        QVERIFY(janela->CheckBoxExibirPanelEntrada->isChecked());
        QCOMPARE(janela->LabelLayoutAberto->text(), QString(" "));
        QCOMPARE(janela->EditNomeTabela->text(), QString());
    }

    // A template whose stored options are refused changes nothing: the open one stays
    // open, named in the status bar, and a save in place writes its own row.
    void template_recusado_deixa_o_aberto()
    {
        carregarTexto("id,nome\n1,Maria\n");
        const int bom =
            guardar(TTemplateVO{0, 1, {}, "aberto bom", {}, "TEXT", "TEXT", "", "", "1", "0", idCodigo(), "N"});
        const int ruim =
            guardar(TTemplateVO{0, 1, {}, "recusado", {}, "TEXT", "SQL", "t", "t", "x", "0", idCodigo(), "N"});
        // A good template is opened first so the refused one has something open to leave in place.
        abrir("aberto bom");
        QCOMPARE(janela->ObjetoTemplate->Id, bom);
        abrir("recusado");
        QCOMPARE(dialogos.erros.size(), 1);
        QCOMPARE(janela->ObjetoTemplate->Id, bom);
        QCOMPARE(janela->LabelLayoutAberto->text(), QString("aberto bom"));
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString("TEXT"));

        // Nao refuses a new template, Sim confirms, so the save goes to the open good row; the
        // refused row keeps its "x" separator and SQL output.
        dialogos.respostas << Resposta::Nao << Resposta::Sim;
        noDialogo([](TFTemplate *d) { d->BotaoSalvarClick(); });
        janela->BotaoSalvarTemplateClick();
        QCOMPARE(guardado(ruim).Separador, QString("x"));
        QCOMPARE(guardado(ruim).FormatoSaida, QString("SQL"));
        QCOMPARE(guardado(bom).Nome, QString("aberto bom"));
    }

    // "Processar com Template" with SQL output and no table name stops before the grid
    // changes, as local processing, converter --template and the server do.
    void processar_template_sql_sem_tabela()
    {
        carregarTexto("id,nome\n1,Maria\n");
        guardar(TTemplateVO{0, 1, {}, "sql sem tabela", {}, "TEXT", "SQL", "", "", "1", "0", idCodigo(), "N"});
        abrir("sql sem tabela");
        dialogos.avisos.clear();
        // The preview before processing is kept to show that a refused run leaves it untouched.
        const QString previa = janela->TMSFMXMemoTextoSaida->toPlainText();
        janela->BotaoProcessarArquivo->trigger();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos, QStringList{"Informe o nome da tabela para a saída SQL."});
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), previa); // no INSERT INTO  (…)
        // The input grid still has "id" in its first cell, so the data was not reshaped before the
        // refusal.
        QCOMPARE(janela->gradeEntrada().celula(1, 1), QString("id")); // not reshaped
    }

    // A file loaded with a template open keeps the template's mapping when it has its
    // fields; otherwise the user is told and the template is closed.
    void carga_com_template_aberto()
    {
        carregarTexto("id,nome\n1,maria\n");
        TabelaMapeamento tabela;
        tabela.setRowCount(3);
        tabela.setCelula(0, 1, "nome");
        // Row 1 renames each field, and row 3 of column 1 holds ">", a setting that must survive
        // the next load.
        tabela.setCelula(1, 1, "NOME");
        tabela.setCelula(3, 1, ">");
        tabela.setCelula(0, 2, "id");
        tabela.setCelula(1, 2, "codigo");
        guardar(TTemplateVO{0, 1, {}, "mantido", {}, "TEXT", "TEXT", "", "", "3", "0", EscreverTextoGrade(tabela), "N"});
        abrir("mantido");
        // The new file has both mapped fields plus an extra one, so the template stays open and
        // its two mapped fields are kept.
        carregarTexto("id,nome,extra\n7,joão,x\n");
        janela->ButtonSaidaTextClick();
        QCOMPARE(janela->ObjetoTemplate->Nome, QString("mantido"));
        QCOMPARE(janela->LabelLayoutAberto->text(), QString("mantido"));
        QCOMPARE(janela->tabelaConfig().celula(3, 1), QString(">"));
        QCOMPARE(janela->tabelaConfig().linhasMapeamento(), 2);
        janela->BotaoProcessarArquivo->trigger();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        // Only the mapped fields are written, nome before id, joined with ';': "joão" and 7 give
        // "JOÃO;7".
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), QString("JOÃO;7"));

        dialogos.avisos.clear();
        carregarTexto("codigo,descricao\n1,x\n");
        // A file without the mapped fields gives one warning naming the template and saying it was
        // closed.
        QCOMPARE(dialogos.avisos.size(), 1);
        QVERIFY2(dialogos.avisos.first().contains("\"mantido\"") && dialogos.avisos.first().contains("fechado"),
                 qPrintable(dialogos.avisos.first()));
        QVERIFY(!janela->ObjetoTemplate);
        QCOMPARE(janela->LabelLayoutAberto->text(), QString(" "));
        // Choosing text output builds the mapping again from this file, so its first field
        // "codigo" is in row 0.
        janela->ButtonSaidaTextClick(); // the table of this file, built anew
        QCOMPARE(janela->tabelaConfig().celula(0, 1), QString("codigo"));
    }

    void servidor_parado_com_o_dialogo_aberto()
    {
        // A private server that the test can stop; only this window is built against it, and the
        // variable is put back so other windows use the shared server.
        ServidorReal proprio;
        qputenv("PLANDORA_DADOS_URL", proprio.urlDados.toUtf8());
        janela = std::make_unique<TFPrincipal>(dialogos);
        janela->ClientSQL_Template(); // connects to this server
        qputenv("PLANDORA_DADOS_URL", servidor_->urlDados.toUtf8());
        carregarTexto("a\n1\n");
        janela->ButtonSaidaTextClick();
        // The two answers belong to the two save clicks that ask a question. The first click has
        // no name and only warns, and Nao on the second leaves the dialog open.
        dialogos.respostas << Resposta::Nao << Resposta::Sim;
        bool aindaAberto = false;
        noDialogo([&](TFTemplate *d) {
            d->BotaoSalvarClick(); // no name yet
            QCOMPARE(d->focusWidget(), d->EditNomeTemplate);
            d->EditNomeTemplate->setText("perdido");
            d->BotaoSalvarClick(); // answered No: nothing happens
            aindaAberto = d->isVisible();
            // After the server stops, the confirmed save fails with a connection error, and the
            // dialog must stay open so nothing typed is lost.
            proprio.parar();
            d->BotaoSalvarClick();
            aindaAberto = aindaAberto && d->isVisible();
            d->BotaoFecharClick();
        });
        janela->BotaoSalvarTemplateClick();
        QVERIFY2(aindaAberto, qPrintable((dialogos.avisos + dialogos.erros).join(" / ")));
        QCOMPARE(dialogos.avisos, QStringList{"Informe um nome para o Template"});
        QCOMPARE(dialogos.perguntas.size(), 2);
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY2(dialogos.erros.first().startsWith("Não foi possível conectar ao servidor de dados"),
                 qPrintable(dialogos.erros.first()));

        // Opening with the server down says so and shows no dialog.
        janela->BotaoAbrirTemplateClick();
        // A second error is recorded and noDialogo finds no dialog open.
        QCOMPARE(dialogos.erros.size(), 2);
        QVERIFY(!dialogoAberto());
    }

    void botoes_de_template_so_quando_pedidos()
    {
        // A default window keeps the template actions hidden.
        QVERIFY(!janela->BotaoAbrirTemplate->isVisible() && !janela->TMSFNCToolBarButton3->isVisible());
        qputenv("PLANDORA_TEMPLATES", "1");
        TFPrincipal outra(dialogos);
        qunsetenv("PLANDORA_TEMPLATES");
        // With PLANDORA_TEMPLATES set while the window is built, all six template actions must be
        // visible; the failure message names the one that is not.
        for (QAction *a : {outra.BotaoAbrirTemplate, outra.BotaoSalvarTemplate, outra.BotaoProcessarArquivo,
                           outra.TMSFNCToolBarButton1, outra.TMSFNCToolBarButton2, outra.TMSFNCToolBarButton3})
            QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
    }
};

QTEST_MAIN(TesteTemplatesJanela)
#include "teste_templates_janela.moc"
