/*
 * Drives the main window's input side as a user would. File paths and answers are queued on the
 * scripted dialogs, a load button or AbrirArquivo starts the work, and AguardarTrabalho waits for
 * it. The tests then check the errors, warnings and questions the dialogs recorded, against the
 * window and EstadoTrabalho. retrato turns the input side and the working state into texts, so a
 * load that fails or is cancelled can be shown to change nothing. Each test gets a fresh window
 * from init, while pasta, holding the input files, lasts for the whole test object.
 */
#include "app/barra_formatos.h"
#include "app/carga_memo.h"
#include "app/visor_texto.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/expansor.h"
#include "app/trabalho_janela.h"
#include "app/janela_principal.h"
#include "janela_de_teste.h"
#include "app/realce_sintaxe.h"
#include "entrada/nome_arquivo.h"
#include "entrada/texto_delimitado.h"
#include "processamento/planilha_saida.h"
#include "../apoio.h"
#include "cancelamento_roteirizado.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QIcon>
#include <QMap>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <fcntl.h>
#include <unistd.h>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QPushButton>
#include <QTest>
#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>

namespace {
// Every load error begins with its format's prefix and two carriage returns, then the reason.
// Tests therefore compare the prefix plus the reason ("File is empty") or check only the prefix.
const QString kPrefixoTexto = QStringLiteral(
    "Ocorreu um erro ao tentar processar o arquivo TEXTO. Informe o erro ao administrador do sistema: \r\r");
const QString kPrefixoExcel = QStringLiteral(
    "Ocorreu um erro ao tentar processar o arquivo EXCEL. Informe o erro ao administrador do sistema: \r\r");
const QString kPrefixoJson = QStringLiteral(
    "Ocorreu um erro ao tentar processar o arquivo JSON. Informe o erro ao administrador do sistema: \r\r");
const QString kPrefixoXml = QStringLiteral(
    "Ocorreu um erro ao tentar processar o arquivo XML. Informe o erro ao administrador do sistema: \r\r");
} // namespace

class TesteEntradaJanela : public QObject {
    Q_OBJECT
    QTemporaryDir pasta;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    QString arquivo(const QString &nome, const QByteArray &conteudo)
    {
        return gravarArquivo(pasta.filePath(nome), conteudo);
    }
    // A delimited text of 8 MB, or 40,000 of its records as a workbook (.xls or .xlsx).
    QString arquivoGrande(const QString &tipo)
    {
        // Kept between calls: pasta lives as long as the test object, so the data rows of one type
        // share a file made once. The loop stops at 8 MiB for csv and at 40,000 records otherwise.
        // For a workbook, the records are first parsed as delimited text and the grid written as
        // .xls or .xlsx. Records count from 0, and each ends in "um valor qualquer de exemplo",
        // which the last-row check relies on.
        const QString caminho = pasta.filePath("grande." + tipo);
        if (QFile::exists(caminho))
            return caminho;
        QByteArray texto = "n;texto\n";
        for (int i = 0; tipo == "csv" ? texto.size() < 8 * 1024 * 1024 : i < 40000; ++i)
            texto += QByteArray::number(i) + ";um valor qualquer de exemplo\n";
        if (tipo == "csv")
            return arquivo("grande.csv", texto);
        GridDados grade;
        CarregarTextoDelimitadoDeTexto(grade, std::string_view(texto.constData(), std::size_t(texto.size())));
        tipo == "xls" ? GravarGradeEmFolhas(caminho, grade, false) : GravarGradeEmFolhasXlsx(caminho, grade, false);
        return caminho;
    }
    // Rows of the view's model, not the grid's rowCount: "nome;idade\nAna;30\nRui;41\n" shows 3
    // rows.
    int linhasVisiveis() const { return janela->TMSFNCSpreadGridEntrada->model()->rowCount(); }
    // What the input side of the window shows and the working state, as texts.
    QStringList retrato() const
    {
        QStringList r{EstadoTrabalho::FormatoArquivoEntrada,
                      EstadoTrabalho::CaminhoArquivoEntrada,
                      QString::number(EstadoTrabalho::ConfigMontada),
                      janela->ExpanderConfigEntrada->titulo(),
                      QString::number(janela->alturaConfigEntrada()),
                      janela->pilhaEntrada->currentWidget()->objectName(),
                      QString::number(janela->pilhaEntrada->currentIndex()),
                      janela->TMSFMXMemoTextoEntrada->toPlainText()};
        const GridDados &grade = janela->gradeEntrada();
        r << QStringLiteral("%1x%2").arg(grade.rowCount()).arg(grade.columnCount());
        for (int l = 0; l < grade.rowCount(); ++l)
            for (int c = 0; c < grade.columnCount(); ++c)
                r << grade.celula(c, l);
        r << QString::number(linhasVisiveis());
        // The first node of the XML and JSON trees and its child count close the list, so a failed
        // load that emptied or refilled a tree is seen too.
        for (QAbstractItemModel *arvore :
             {janela->TreeViewXMLEntrada->model(), janela->FMXJsonTreeViewEntrada->model()})
            r << arvore->index(0, 0).data().toString() << QString::number(arvore->rowCount(arvore->index(0, 0)));
        return r;
    }

private slots:
    // A fresh window, with the dialogs and working state emptied, for each test;
    // arquivo_da_linha_de_comando calls cleanup and init itself to get a second one.
    void init() { janela = AbrirJanelaDeTeste(dialogos); }
    void cleanup() { janela.reset(); }

    void carga_de_texto()
    {
        // Set before the load, to show that a text load leaves the output format as it was.
        EstadoTrabalho::FormatoArquivoSaida = "SQL";
        const QString caminho = arquivo("clientes.csv", "nome;idade\nAna;30\nRui;41\n");
        dialogos.arquivos.enqueue(caminho);
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QVERIFY(dialogos.erros.isEmpty());
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("TEXT"));
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, caminho);
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString("SQL"));
        QVERIFY(!EstadoTrabalho::ConfigMontada);
        QCOMPARE(janela->ExpanderConfigEntrada->titulo(), "Arquivo de Entrada [" + caminho + "]");
        // 200 after a text load, against 0 after the Excel load in carga_excel_com_mesclagem.
        QCOMPARE(janela->alturaConfigEntrada(), 200);
        QCOMPARE(janela->pilhaEntrada->currentWidget(), janela->LayoutGridEntrada);
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString("nome;idade\nAna;30\nRui;41\n"));
        QCOMPARE(linhasVisiveis(), 3);
        // celula takes the column first, and the header is the grid's row 1, so (2, 3) is Rui's
        // idade. The view labels its columns by letter, column 1 being "B".
        QCOMPARE(janela->gradeEntrada().celula(2, 3), QString("41"));
        QCOMPARE(janela->TMSFNCSpreadGridEntrada->model()->headerData(1, Qt::Horizontal).toString(), QString("B"));
    }

    void cancelar_nao_muda_nada()
    {
        const QString caminho = arquivo("a.csv", "a,b\n1,2");
        dialogos.arquivos.enqueue(caminho);
        janela->PanelBotoesEntrada->botaoText()->click();
        AguardarTrabalho(*janela);
        // Set by hand, so the test can see that the cancelled choice does not clear it.
        EstadoTrabalho::ConfigMontada = true;
        const QString titulo = janela->ExpanderConfigEntrada->titulo();
        // An empty path is the scripted dialog closed without a choice.
        dialogos.arquivos.enqueue(QString());
        janela->PanelBotoesEntrada->botaoExcel()->click();
        AguardarTrabalho(*janela);
        // The filter asked for shows the Excel dialog did open before the choice was cancelled.
        QCOMPARE(dialogos.filtrosPedidos.last(),
                 QString("Pastas de trabalho do Excel (*.xls *.xlsx);;Todos os arquivos (*)"));
        // The bar still shows the format loaded.
        QVERIFY(janela->PanelBotoesEntrada->botaoText()->isChecked());
        QVERIFY(!janela->PanelBotoesEntrada->botaoExcel()->isChecked());
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("TEXT"));
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, caminho);
        QVERIFY(EstadoTrabalho::ConfigMontada);
        QCOMPARE(janela->ExpanderConfigEntrada->titulo(), titulo);
        QCOMPARE(janela->alturaConfigEntrada(), 200);
        // "a,b\n1,2" has a header, one record and no final break, so 2 rows.
        QCOMPARE(linhasVisiveis(), 2);
        QVERIFY(dialogos.erros.isEmpty());
    }

    void codificacao_escolhida_e_arquivo_binario()
    {
        const QString utf8 = arquivo("utf8.csv", "a;b\nS\xC3\xA3o;1\n");
        dialogos.arquivos.enqueue(utf8);
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(janela->gradeEntrada().celula(1, 2), QString::fromUtf8("São"));
        // The wrong guess on purpose: chosen and loaded again.
        janela->ComboBoxCodificacao->setCurrentText("Windows-1252");
        dialogos.arquivos.enqueue(utf8);
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        // Read as Windows-1252, the UTF-8 bytes C3 A3 of "ã" become the two characters "Ã£".
        QCOMPARE(janela->gradeEntrada().celula(1, 2), QString::fromUtf8("SÃ£o"));
        // Put back before the binary file, so its loads guess the encoding again.
        janela->ComboBoxCodificacao->setCurrentText(QString::fromUtf8("Automática"));

        // Nine bytes, the NUL and 0x01 making the file look binary; the size is given because the
        // literal holds a NUL.
        const QString binario = arquivo("foto.csv", QByteArray("x;y\n\0\x01;2\n", 9));
        const QString pergunta = QString::fromUtf8("O arquivo parece não ser texto. Deseja carregá-lo assim mesmo?");
        dialogos.arquivos.enqueue(binario);
        // Nao leaves the previous load in place, path and cells included; the Sim below loads the
        // file anyway.
        dialogos.respostas.enqueue(Resposta::Nao);
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas, QStringList{pergunta});
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, utf8);
        QCOMPARE(janela->gradeEntrada().celula(1, 2), QString::fromUtf8("SÃ£o")); // as loaded last
        dialogos.arquivos.enqueue(binario);
        dialogos.respostas.enqueue(Resposta::Sim);
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, binario);
        QCOMPARE(janela->gradeEntrada().celula(2, 2), QString("2"));
        QVERIFY(dialogos.erros.isEmpty());
    }

    // "Cancelar" (or Escape) while a big file is read leaves everything as before the click,
    // at any point of a text or Excel load; the same file then loads as usual.
    void cancelar_uma_carga_longa_data()
    {
        QTest::addColumn<QString>("tipo"); // the file's extension
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("porMil"); // cancelled at the first step at or past it
        QTest::newRow("texto, botao Cancelar") << "csv" << false << 0;
        QTest::newRow("texto, Escape") << "csv" << true << 0;
        QTest::newRow("xls, lendo a pasta") << "xls" << false << 200;
        QTest::newRow("xls, preenchendo a grade, Escape") << "xls" << true << 600;
        QTest::newRow("xlsx, lendo a planilha") << "xlsx" << false << 300;
        QTest::newRow("xlsx, preenchendo a grade") << "xlsx" << true << 750;
    }
    void cancelar_uma_carga_longa()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, escape);
        QFETCH(int, porMil);
        // A SQL load first, so the state to keep belongs to another format than the cancelled one,
        // and the format buttons can be checked.
        dialogos.arquivos.enqueue(arquivo("a.sql", "INSERT INTO t (a, b) VALUES (1, 2);\n"));
        janela->PanelBotoesEntrada->botaoSql()->click();
        AguardarTrabalho(*janela);
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("SQL"));
        const QStringList antes = retrato();
        // Made once per type; the text rows use the text button, the workbooks the Excel one.
        const QString grande = arquivoGrande(tipo);
        QPushButton *botao =
            tipo == "csv" ? janela->PanelBotoesEntrada->botaoText() : janela->PanelBotoesEntrada->botaoExcel();
        dialogos.arquivos.enqueue(grande);
        CancelamentoRoteirizado cancelamento;
        cancelamento.escape = escape;
        cancelamento.quando = [porMil](const QString &, int valor) { return valor >= porMil; };
        cancelamento.executar(*janela, [&] { botao->click(); });
        QCOMPARE(cancelamento.cancelamentos, 1);
        QCOMPARE(cancelamento.textoDoBotao, QString("Cancelar"));
        QVERIFY(cancelamento.textoDaBarra.startsWith("Carregando"));
        QCOMPARE(retrato(), antes);
        QVERIFY(dialogos.erros.isEmpty());
        // The format bar goes back to SQL: the button clicked for the cancelled load is unchecked
        // again.
        QVERIFY(janela->PanelBotoesEntrada->botaoSql()->isChecked());
        QVERIFY(!botao->isChecked());
        QVERIFY(!janela->statusBar()->findChild<QPushButton *>("BotaoCancelarProgresso"));
        QVERIFY(!janela->statusBar()->findChild<QProgressBar *>());
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // The same file, loaded to its end, shows the cancel left nothing behind that stops a new
        // load.
        dialogos.arquivos.enqueue(grande);
        botao->click();
        AguardarTrabalho(*janela);
        QVERIFY(dialogos.erros.isEmpty());
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, grande);
        QVERIFY(botao->isChecked());
        const GridDados &grade = janela->gradeEntrada();
        QCOMPARE(grade.celula(2, grade.rowCount() - 1), QString("um valor qualquer de exemplo"));
    }

    void arquivo_enorme_mostra_tudo_no_visor_e_na_grade()
    {
        // CRLF breaks and 17 MiB of text, enough for the viewer to take the memo's place; linhas
        // counts the records.
        QByteArray texto = "n;texto\r\n";
        int linhas = 0;
        while (texto.size() < 17 * 1024 * 1024)
            texto += QByteArray::number(++linhas) + ";um valor qualquer de exemplo\r\n";
        dialogos.arquivos.enqueue(arquivo("grande.csv", texto));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        // The grid and the viewer both count linhas + 2, but not alike. In the grid the last
        // record sits at row linhas + 1. The viewer counts from 0, with the last record at line
        // linhas and the extra line being the empty one after the final CRLF.
        QCOMPARE(janela->gradeEntrada().rowCount(), linhas + 2);
        QCOMPARE(janela->gradeEntrada().celula(1, linhas + 1), QString::number(linhas));
        // The viewer takes the memo's place and shows every line, the last (empty) one
        // after the final break included; the memo is left empty and read-only.
        VisorTexto *visor = janela->VisorTextoEntrada;
        QVERIFY(visor->isVisible());
        QVERIFY(!janela->TMSFMXMemoTextoEntrada->isVisible());
        QVERIFY(janela->TMSFMXMemoTextoEntrada->isReadOnly());
        QVERIFY(janela->TMSFMXMemoTextoEntrada->toPlainText().isEmpty());
        QCOMPARE(visor->linhas(), linhas + 2);
        QCOMPARE(visor->linha(0), QString("n;texto"));
        QCOMPARE(visor->linha(linhas), QString::number(linhas) + ";um valor qualquer de exemplo");
        QCOMPARE(visor->linha(linhas + 1), QString());
        // A small file afterwards is shown whole in the memo, and can be edited again.
        dialogos.arquivos.enqueue(arquivo("pequeno.csv", "a;b\n1;2\n"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QVERIFY(!janela->TMSFMXMemoTextoEntrada->isReadOnly());
        QVERIFY(janela->TMSFMXMemoTextoEntrada->isVisible());
        QVERIFY(!visor->isVisible());
        // The viewer is emptied, not only hidden.
        QCOMPARE(visor->linhas(), 0);
    }

    // The memo filled from UTF-8 pieces shows what it shows from the decoded text: the same
    // characters, cuts and notes, whatever piece a character falls in.
    void memo_de_utf8_igual_ao_de_texto_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<int>("corte"); // where the text is split into two pieces
        QTest::newRow("vazio") << QByteArray() << 0;
        // Byte 2 falls between the two bytes of "ç": "a" is one byte and "ç" is C3 A7.
        QTest::newRow("acentos partidos") << QByteArray("ação\r\nçé🙂\nfim") << 2;
        // Byte 3 splits the emoji, which takes bytes 1 to 4, after its second byte.
        QTest::newRow("emoji partido") << QByteArray("a🙂b") << 3;
        QByteArray longa = "curta\n" + QByteArray(150000, 'x') + "é\n🙂";
        // Byte 7 falls in the 150,000-character line, just after "curta\n" (6 bytes). The piece
        // boundary thus lies inside a line long enough to be cut for display.
        QTest::newRow("linha cortada") << longa << 7;
        QByteArray enorme;
        while (enorme.size() < 20 * 1024 * 1024) // past 16 million characters
            enorme += "linha com ção e 🙂 " + QByteArray::number(enorme.size()) + "\n";
        QTest::newRow("texto cortado") << enorme << 9 * 1024 * 1024 + 1;
        QTest::newRow("texto cortado com linha cortada")
            << "início\n" + QByteArray(150000, 'y') + "\r\n" + enorme << 5 * 1024 * 1024;
        // About 4 MiB with CRLF breaks, cut into pieces at byte 1000.
        QTest::newRow("texto grande sem corte") << enorme.left(4200 * 1024).replace('\n', "\r\n") << 1000;
    }
    void memo_de_utf8_igual_ao_de_texto()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(int, corte);
        QPlainTextEdit deTexto, deUtf8;
        RealceSintaxe realce1(nullptr, EsquemaRealce::sql()), realce2(nullptr, EsquemaRealce::sql());
        const bool inteiro = carregarMemo(&deTexto, &realce1, QString::fromUtf8(utf8), EsquemaRealce::sql());
        const std::string_view bytes(utf8.constData(), std::size_t(utf8.size()));
        std::vector<std::string_view> pedacos;
        // Empty pieces are left out because the reader below takes an empty view as the end. With
        // corte 0, or an empty text, an empty first piece would end the reading at once.
        for (const std::string_view pedaco : {bytes.substr(0, std::size_t(corte)), bytes.substr(std::size_t(corte))})
            if (!pedaco.empty())
                pedacos.push_back(pedaco);
        std::size_t proximo = 0;
        // The pieces are handed out one by one, then an empty view. The size given is the text's
        // length in UTF-16 units, as QString counts it, so 🙂 counts 2.
        const PedacosUtf8 texto{[&] { return proximo < pedacos.size() ? pedacos[proximo++] : std::string_view(); },
                                std::size_t(QString::fromUtf8(utf8).size())};
        QCOMPARE(carregarMemo(&deUtf8, &realce2, texto, EsquemaRealce::sql()), inteiro);
        QCOMPARE(deUtf8.toPlainText(), deTexto.toPlainText());
        // The one-piece load must match the QString load in both its return value and its text.
        if (utf8.size() < 1024 * 1024) { // the same path, given one piece
            QPlainTextEdit deUmTexto;
            QCOMPARE(carregarMemo(&deUmTexto, &realce2, bytes, EsquemaRealce::sql()), inteiro);
            QCOMPARE(deUmTexto.toPlainText(), deTexto.toPlainText());
        }
        QCOMPARE(deUtf8.toPlainText(), deTexto.toPlainText());
        QCOMPARE(deUtf8.isReadOnly(), deTexto.isReadOnly());
        // For the texts past 20 MiB, the memo ends with a note giving the whole text's length in
        // UTF-16 units, with the locale's digit grouping (%L1).
        if (utf8.size() > 20 * 1024 * 1024) {
            QVERIFY(deUtf8.toPlainText().endsWith(
                QString(" de %L1 caracteres; os dados continuam completos]").arg(QString::fromUtf8(utf8).size())));
        }
    }

    void arquivo_vazio_e_depois_um_bom()
    {
        dialogos.arquivos.enqueue(arquivo("vazio.csv", ""));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        // The error is the text prefix plus the reason, and the fresh window's grid stays 0 by 0.
        // A good file afterwards loads as usual: a header and two records, 3 rows.
        QCOMPARE(dialogos.erros, QStringList{kPrefixoTexto + "File is empty"});
        QCOMPARE(janela->gradeEntrada().rowCount(), 0);
        QCOMPARE(janela->gradeEntrada().columnCount(), 0);
        QCOMPARE(linhasVisiveis(), 0);
        dialogos.arquivos.enqueue(arquivo("bom.csv", "a|b\n1|2\n3|4"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(linhasVisiveis(), 3);
    }

    void excel_recusa_txt_e_nao_toca_no_memo()
    {
        dialogos.arquivos.enqueue(arquivo("a.csv", "a,b\n1,2"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        // A .txt given to the Excel button is refused with the Excel prefix. The input format, the
        // memo height and the memo's text stay those of the text load.
        dialogos.arquivos.enqueue(arquivo("dados.txt", "x"));
        janela->ButtonEntradaExcelClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY(dialogos.erros[0].startsWith(kPrefixoExcel));
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("TEXT"));
        QCOMPARE(janela->alturaConfigEntrada(), 200);
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString("a,b\n1,2"));
    }

    void carga_excel_com_mesclagem()
    {
        dialogos.arquivos.enqueue(arquivo("a.csv", "a,b\n1,2"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        const QString planilha = QStringLiteral(FIXTURES_DIR "/xls/libreoffice_calc.xls");
        dialogos.arquivos.enqueue(planilha);
        janela->ButtonEntradaExcelClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("EXCEL"));
        QCOMPARE(janela->ExpanderConfigEntrada->titulo(), "Arquivo de Entrada [" + planilha + "]");
        QCOMPARE(janela->alturaConfigEntrada(), 0);
        // The memo gives its room to the grid, but the header with the path stays in sight.
        QCoreApplication::processEvents();
        QVERIFY(!janela->ExpanderConfigEntrada->expandido());
        QVERIFY(janela->ExpanderConfigEntrada->isVisible() && janela->ExpanderConfigEntrada->height() >= 20);
        QVERIFY(!janela->TMSFMXMemoTextoEntrada->isVisible());
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString("a,b\n1,2"));
        QCOMPARE(janela->gradeEntrada().celula(7, 1), QString("Olá, mundo"));
        QCOMPARE(janela->gradeEntrada().celula(1, 4), QString("mescla LO"));
        // columnSpan takes the row first, unlike celula: the merge starts at view row 3, column 0,
        // and spans 2 columns.
        QCOMPARE(janela->TMSFNCSpreadGridEntrada->columnSpan(3, 0), 2);
    }

    void carga_xml()
    {
        const QString caminho = QStringLiteral(FIXTURES_DIR "/xml/clientes.xml");
        dialogos.arquivos.enqueue(caminho);
        janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        // Of the root's 5 children, 2 are skipped, as the warning says. The 3 left plus the header
        // row give the 4 view rows checked below.
        QCOMPARE(dialogos.avisos,
                 QStringList{"2 registros do arquivo XML não foram carregados: 1 com mais campos que o "
                             "primeiro registro, 1 com elementos ou mais de um nó dentro de um campo."});
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("XML"));
        QCOMPARE(janela->ExpanderConfigEntrada->titulo(), "Arquivo de Entrada [" + caminho + "]");
        QCOMPARE(janela->alturaConfigEntrada(), 200);
        QCOMPARE(janela->pilhaEntrada->currentWidget(), janela->LayoutTreeViewXMLEntrada);
        QFile arquivo(caminho);
        arquivo.open(QIODevice::ReadOnly);
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString::fromUtf8(arquivo.readAll()));
        // The XML highlighting scheme is in use, its keywords including the CDATA opener.
        QVERIFY(janela->realceEntrada->esquema().palavrasChave.contains("![CDATA["));
        QCOMPARE(linhasVisiveis(), 4);
        // XML columns are named by their fields, unlike the letters of a text load.
        QCOMPARE(janela->TMSFNCSpreadGridEntrada->model()->headerData(1, Qt::Horizontal).toString(), QString("cidade"));
        QCOMPARE(janela->gradeEntrada().celula(1, 4), QString("Recife"));

        QAbstractItemModel *arvore = janela->TreeViewXMLEntrada->model();
        QCOMPARE(arvore->rowCount(), 1);
        const QModelIndex raiz = arvore->index(0, 0);
        QCOMPARE(raiz.data().toString(), QString("clientes"));
        QCOMPARE(arvore->rowCount(raiz), 5);
        const QModelIndex cliente = arvore->index(0, 0, raiz);
        QCOMPARE(cliente.data().toString(), QString("cliente     [ id=\"1\" ]"));
        QCOMPARE(arvore->parent(cliente), raiz);
        QVERIFY(!cliente.data(Qt::DecorationRole).value<QIcon>().isNull());
        // The root starts collapsed, so it is expanded before its first child can be clicked at
        // its visual rect.
        QVERIFY(!janela->TreeViewXMLEntrada->isExpanded(raiz));

        janela->TreeViewXMLEntrada->expand(raiz);
        QTest::mouseClick(janela->TreeViewXMLEntrada->viewport(), Qt::LeftButton, {},
                          janela->TreeViewXMLEntrada->visualRect(cliente).center());
        QCOMPARE(janela->SLDadosItemSelecionadoTreviewXML, (QStringList{"nome: Ana", "cidade: Rio"}));
    }

    void xml_sem_registros_e_com_erros()
    {
        dialogos.arquivos.enqueue(arquivo("vazio.xml", "<clientes>\n</clientes>\n"));
        janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos, QStringList{"O arquivo XML não contém registros."});
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->gradeEntrada().rowCount(), 2);
        QCOMPARE(janela->gradeEntrada().columnCount(), 1);

        // A good load between the failures, so there is state the failures must keep.
        dialogos.arquivos.enqueue(QStringLiteral(FIXTURES_DIR "/xml/clientes.xml"));
        janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        // Not well formed, or fields repeated: the message says where; the window keeps the last load.
        dialogos.arquivos.enqueue(arquivo("quebrado.xml", "<r><c><a>1</a></c><c><a>2</b></c></r>"));
        janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY(dialogos.erros[0].startsWith(kPrefixoXml));
        QVERIFY(dialogos.erros[0].contains("(linha 1, coluna"));
        // "a" and "A" are taken as the same field name.
        dialogos.arquivos.enqueue(arquivo("repetido.xml", "<r><c><a>1</a><A>2</A></c></r>"));
        janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros.size(), 2);
        QVERIFY(dialogos.erros[1].startsWith(kPrefixoXml + "Nome de campo repetido"));
        // A well-formed document whose fields repeat still shows its tree, where a record
        // path can be chosen; the grid holds nothing of the file before it.
        QAbstractItemModel *arvore = janela->TreeViewXMLEntrada->model();
        QCOMPARE(arvore->index(0, 0).data().toString(), QString("r"));
        QCOMPARE(janela->gradeEntrada().columnCount(), 1);
        // Unlike the other failures, this one sets the input path to the file.
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, pasta.filePath("repetido.xml"));
    }

    // A load that fails, whatever the reason, leaves everything the window shows and the
    // working state as they were before it.
    void carga_que_falha_nao_muda_nada_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("mensagem"); // how the message starts
        QByteArray planilha = lerArquivo(QStringLiteral(FIXTURES_DIR "/xls/libreoffice_calc.xls"));
        // Cut to half its bytes, so the file begins as a real workbook but does not end as one.
        planilha.truncate(planilha.size() / 2);
        QTest::newRow("texto vazio") << "TEXT"
                                     << "vazio.csv" << QByteArray() << kPrefixoTexto + "File is empty";
        QTest::newRow("planilha vazia") << "EXCEL"
                                        << "vazia.xls" << QByteArray() << kPrefixoExcel;
        QTest::newRow("planilha cortada") << "EXCEL"
                                          << "cortada.xls" << planilha << kPrefixoExcel;
        QTest::newRow("nao e planilha") << "EXCEL"
                                        << "texto.xls" << QByteArray("a,b\n1,2\n") << kPrefixoExcel;
        QTest::newRow("JSON invalido") << "JSON"
                                       << "ruim.json" << QByteArray("[{\"a\": 1},\n {\"a\" 2}]")
                                       << kPrefixoJson + "JSON inválido";
        QTest::newRow("XML quebrado") << "XML"
                                      << "ruim.xml" << QByteArray("<r><c><a>1</a></c><c><a>2</b></c></r>")
                                      << kPrefixoXml;
        QTest::newRow("SQL sem insert") << "SQL"
                                        << "ruim.sql" << QByteArray("select 1;")
                                        << "O arquivo que foi carregado não parece um arquivo SQL válido.";
    }
    void carga_que_falha_nao_muda_nada()
    {
        QFETCH(QString, formato);
        QFETCH(QString, nome);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, mensagem);
        // Both trees filled, the XML input shown, the mapping table built for it.
        dialogos.arquivos << QStringLiteral(FIXTURES_DIR "/json/clientes.json")
                          << QStringLiteral(FIXTURES_DIR "/xml/clientes.xml");
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        janela->ButtonSaidaTextClick();
        // The output button builds the mapping table for the XML input.
        QVERIFY(EstadoTrabalho::ConfigMontada);
        QCOMPARE(dialogos.erros, QStringList());
        const QStringList antes = retrato();

        // The XML fixture's load leaves warnings. They are cleared, so the single message counted
        // below is the failing load's, whether it comes as an error or a warning.
        dialogos.avisos.clear();
        dialogos.arquivos.enqueue(arquivo(nome, conteudo));
        const QMap<QString, void (TFPrincipal::*)()> botoes{{"TEXT", &TFPrincipal::ButtonEntradaTextClick},
                                                            {"EXCEL", &TFPrincipal::ButtonEntradaExcelClick},
                                                            {"SQL", &TFPrincipal::ButtonEntradaSqlClick},
                                                            {"JSON", &TFPrincipal::ButtonEntradaJsonClick},
                                                            {"XML", &TFPrincipal::ButtonEntradaXmlClick}};
        (janela.get()->*botoes[formato])();
        AguardarTrabalho(*janela);
        const QStringList mensagens = dialogos.erros + dialogos.avisos;
        QCOMPARE(mensagens.size(), 1);
        QVERIFY2(mensagens[0].startsWith(mensagem), qPrintable(mensagens[0]));
        QCOMPARE(retrato(), antes);
    }

    // A file handed over by "Abrir com" loads as its format's button would load it, in
    // the format its extension names, failures included.
    void arquivo_da_linha_de_comando_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<bool>("falha");
        QTest::newRow("csv") << "clientes.csv"
                             << "TEXT" << false;
        QTest::newRow("sem extensao") << "clientes"
                                      << "TEXT" << false;
        QTest::newRow("xls") << FIXTURES_DIR "/xls/libreoffice_calc.xls"
                             << "EXCEL" << false;
        QTest::newRow("sql") << FIXTURES_DIR "/sql/clientes.sql"
                             << "SQL" << false;
        QTest::newRow("json") << FIXTURES_DIR "/json/clientes.json"
                              << "JSON" << false;
        QTest::newRow("xml") << FIXTURES_DIR "/xml/clientes.xml"
                             << "XML" << false;
        QTest::newRow("json invalido") << "ruim.json"
                                       << "JSON" << true;
    }
    void arquivo_da_linha_de_comando()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, formato);
        QFETCH(bool, falha);
        // Bare names become files in pasta: a JSON missing a colon for the failing row, a small
        // delimited text for the others. The name without an extension loads as text.
        if (!caminho.contains('/'))
            caminho = arquivo(caminho, falha ? "[{\"a\" 1}]" : "nome;idade\nAna;30\n");
        const QMap<QString, void (TFPrincipal::*)()> botoes{{"TEXT", &TFPrincipal::ButtonEntradaTextClick},
                                                            {"EXCEL", &TFPrincipal::ButtonEntradaExcelClick},
                                                            {"SQL", &TFPrincipal::ButtonEntradaSqlClick},
                                                            {"JSON", &TFPrincipal::ButtonEntradaJsonClick},
                                                            {"XML", &TFPrincipal::ButtonEntradaXmlClick}};
        dialogos.arquivos.enqueue(caminho);
        (janela.get()->*botoes[formato])();
        AguardarTrabalho(*janela);
        const QStringList peloBotao = retrato();
        const QStringList mensagensDoBotao = dialogos.erros;

        // A second, fresh window with the dialogs and state emptied. The button's errors were
        // copied first, since init clears them.
        cleanup();
        init();
        // No file dialog here: AbrirArquivo takes the path and picks the format from its
        // extension.
        janela->AbrirArquivo(caminho);
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, mensagensDoBotao);
        QCOMPARE(dialogos.erros.size(), falha ? 1 : 0);
        QCOMPARE(retrato(), peloBotao);
        if (!falha)
            QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, formato);
    }

    void linha_enorme_cortada_so_na_exibicao()
    {
        const QByteArray longa(300000, 'x');
        dialogos.arquivos.enqueue(arquivo("longa.txt", "curta\n" + longa + "\nfim"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        // The grid keeps all 300,000 bytes of the long line; only its display is cut. The memo
        // cuts it at 100,000 characters plus a note, and the grid's view to under 5,000 ending in
        // "…".
        QCOMPARE(janela->gradeEntrada().celulaUtf8(1, 2).size(), std::size_t(300000));
        const QStringList memo = janela->TMSFMXMemoTextoEntrada->toPlainText().split('\n');
        QCOMPARE(memo.size(), 3);
        QCOMPARE(memo[0], QString("curta"));
        QVERIFY(memo[1].startsWith(QString(100000, 'x') + " [… linha cortada na exibição: "));
        QCOMPARE(memo[2], QString("fim"));
        const QString exibido = janela->TMSFNCSpreadGridEntrada->model()->index(1, 0).data().toString();
        QVERIFY(exibido.size() < 5000 && exibido.endsWith("…"));
    }

    // A name written in Latin-1 (não.csv) opens as the file dialog shows it (U+FFFD in
    // place of the byte) and as the command line gives it; a quote that never closes is told.
    void nome_que_nao_e_utf8_e_aspas_sem_fechamento()
    {
        // The name ends in the Latin-1 byte E3 for "ã", which is not valid UTF-8, so the file is
        // made with POSIX open and write on those raw bytes rather than through a QString path.
        const QByteArray bytes = QFile::encodeName(pasta.path()) + "/n\xE3o.csv";
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(::write(fd, "a,b\n1,\"x\n2,y\n", 13) == 13);
        ::close(fd);
        // Emptied so the queue holds only the loop's two names.
        dialogos.arquivos.clear();
        // fromUtf8 puts U+FFFD in place of the bad byte, as the file dialog gives the name;
        // NomeArquivoDeBytes gives it as the command line does. Both must reach the same file.
        for (const QString &nome : {QString::fromUtf8(bytes), NomeArquivoDeBytes(bytes)}) {
            dialogos.avisos.clear();
            dialogos.arquivos.enqueue(nome);
            janela->ButtonEntradaTextClick();
            AguardarTrabalho(*janela);
            QCOMPARE(dialogos.erros, QStringList());
            QCOMPARE(janela->gradeEntrada().rowCount(), 4);
            QCOMPARE(janela->gradeEntrada().celula(2, 2), QString("x"));
            QCOMPARE(janela->gradeEntrada().celula(2, 3), QString("y"));
            QCOMPARE(dialogos.avisos,
                     QStringList{"Aspas sem fechamento na linha 2: o registro foi lido até o fim da linha."});
        }
        ::unlink(bytes.constData());
    }

    void arquivo_que_nao_abre()
    {
        // A folder's path where a file is expected; the error names it as a folder ("pasta").
        dialogos.arquivos.enqueue(pasta.path());
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY(dialogos.erros[0].startsWith(kPrefixoTexto));
        QVERIFY(dialogos.erros[0].contains("pasta"));
    }
};

QTEST_MAIN(TesteEntradaJanela)
#include "teste_entrada_janela.moc"
