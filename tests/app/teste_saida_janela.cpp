// The output side of the main window driven as a user would: output formats, the
// mapping table, processing, saving and the preview.
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/expansor.h"
#include "app/falha_trabalho.h"
#include "app/janela_principal.h"
#include "app/visor_texto.h"
#include "entrada/nome_arquivo.h"
#include "janela_de_teste.h"
#include "xlsx/leitor_xlsx.h"
#include "../apoio.h"
#include "../xls/csv_libreoffice.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>

// Rows of cells.
using Celulas = QList<QStringList>;

// Files this process writes may not grow past bytes while it lives (writes past it fail).
class LimiteTamanhoArquivo {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing the
    // test process. Only the soft limit (`rlim_cur`) is lowered; the hard limit read into
    // `anterior_` is kept.
    explicit LimiteTamanhoArquivo(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &anterior_);
        rlimit limite = anterior_;
        limite.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    // Puts back the limit read in the constructor. A test holds the object in a block, so only the
    // saves inside that block are limited.
    ~LimiteTamanhoArquivo() { setrlimit(RLIMIT_FSIZE, &anterior_); }

private:
    rlimit anterior_{};
};

// `init` gives each test a new window and an empty documents folder, where the window writes its
// default files. The inputs go to `pasta`, and `dialogos` scripts the answers and records every
// question, notice and error.
class TesteSaidaJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    // Each call overwrites the same `entrada.csv` before loading it. A failing QCOMPARE here
    // leaves only this helper, so the calling test goes on.
    void carregarTexto(const QByteArray &conteudo)
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), conteudo));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
    }
    QByteArray documento(const QString &nome) { return lerArquivo(documentos.filePath(nome)); }
    // Visibility is judged relative to the options toolbar, so the check works while the window
    // itself has never been shown.
    bool opcaoVisivel(QWidget *controle) { return controle->isVisibleTo(janela->TMSFNCToolBarOpcoesSaida); }
    // `linha` is the 1-based row of the mapping table, and column 3 is its mask or constant. Row 1
    // is model row 0, so `editarFormatacao(1, ">")` edits `index(0, 3)`.
    void editarFormatacao(int linha, const QString &mascara)
    {
        QAbstractItemModel *m = janela->GridConfigDadosSaida->model();
        m->setData(m->index(linha - 1, 3), mascara);
    }
    // Row 0 and column 0 are headers, so row 1 holds the names and each later row one record. For
    // "nome\nAna\n" this gives {"nome", "Ana"}.
    QStringList linhasEntrada()
    {
        QStringList l;
        for (int r = 1; r < janela->gradeEntrada().rowCount(); ++r) {
            QStringList c;
            for (int k = 1; k < janela->gradeEntrada().columnCount(); ++k)
                c << janela->gradeEntrada().celula(k, r);
            l << c.join('|');
        }
        return l;
    }

private slots:
    void initTestCase() { qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8()); }
    void init()
    {
        janela = AbrirJanelaDeTeste(dialogos);
        // The folder is emptied before each test. Otherwise a file from an earlier test would
        // bring up the question asked before a file is replaced.
        EsvaziarPasta(documentos.path());
    }
    void cleanup() { janela.reset(); }

    void formatos_de_saida()
    {
        janela->ButtonSaidaXmlClick();
        janela->ButtonSaidaTextClick();
        // XML output only says it is not ready yet, and TEXT with no input loaded only warns.
        // Neither notice sets an output format.
        QCOMPARE(dialogos.avisos, (QStringList{"Em breve. Aguarde!", "Nenhum arquivo para entrada foi selecionado."}));
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString());

        carregarTexto("id,nome\n1,'Maria'\n");
        janela->ButtonSaidaSqlClick();
        QCOMPARE(janela->ExpanderDadosSaida->titulo(), QString("Formato do Arquivo de Saída [SQL]"));
        QVERIFY(opcaoVisivel(janela->EditNomeTabela));
        // Column 2 is the sample and row 2 is the second field. The input's "'Maria'" shows as
        // "Maria", without its apostrophes.
        QCOMPARE(janela->tabelaConfig().celula(2, 2), QString("Maria"));
        janela->tabelaConfig().setCelula(1, 1, "codigo"); // a user's edit survives format changes
        janela->EditNomeTabela->setText("clientes");
        janela->ButtonSaidaTextClick();
        QVERIFY(!opcaoVisivel(janela->EditNomeTabela));
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString("TEXT"));
        QCOMPARE(janela->pilhaSaida->currentWidget(), janela->TMSFMXMemoTextoSaida);
        janela->ButtonSaidaExcelClick();
        QCOMPARE(janela->pilhaSaida->currentWidget(), janela->TMSFNCSpreadGridSaida);
        // In EXCEL the output grid, not the memo, is shown. It already has its rows and columns
        // before any run.
        QCOMPARE(janela->gradeSaida().rowCount(), 5);
        QCOMPARE(janela->gradeSaida().columnCount(), 5);
        janela->ButtonSaidaSqlClick();
        QCOMPARE(janela->EditNomeTabela->text(), QString("clientes"));
        QCOMPARE(janela->tabelaConfig().celula(1, 1), QString("codigo"));
        // A new input rebuilds the table at the next format command.
        carregarTexto("x;y\n1;2\n");
        janela->ButtonSaidaSqlClick();
        QCOMPARE(janela->tabelaConfig().celula(1, 1), QString("x"));
        // JSON does not change the output format.
        janela->ButtonSaidaJsonClick();
        QCOMPARE(EstadoTrabalho::FormatoArquivoSaida, QString("SQL"));
    }

    void linhas_do_mapeamento()
    {
        carregarTexto("a,b\n1,2\n");
        janela->ButtonSaidaTextClick();
        // No row is selected yet, so deleting gives only a notice.
        janela->ButtonDeleteRowClick();
        QCOMPARE(dialogos.avisos, QStringList{"Selecione uma linha para excluir."});
        // Three answers are queued: Sim for the first insert, Não for the second, and the last Sim
        // is kept for the Delete key further down.
        dialogos.respostas << Resposta::Sim << Resposta::Nao << Resposta::Sim;
        janela->ButtonInsertRowClick();
        janela->ButtonInsertRowClick(); // answered No
        // The rows are a, b and the one [NOVO] row inserted, which goes on top and pushes a down
        // to row 2.
        QCOMPARE(janela->GridConfigDadosSaida->model()->rowCount(), 3);
        QCOMPARE(janela->tabelaConfig().celula(0, 1), QString("[NOVO]"));
        // Selecting row 2 (a) and pressing Delete offers to delete it.
        janela->GridConfigDadosSaida->setCurrentIndex(janela->GridConfigDadosSaida->model()->index(1, 1));
        QCOMPARE(EstadoTrabalho::LinhaSelecionadaConfig, 2);
        QTest::keyClick(janela->GridConfigDadosSaida, Qt::Key_Delete);
        QCOMPARE(dialogos.perguntas.last(), QString("Você deseja excluir a linha selecionada?"));
        // With a deleted, b moves up to row 2 and the selection still points at 2.
        QCOMPARE(janela->tabelaConfig().celula(0, 2), QString("b"));
        // The last row gone, the selection points past the end: nothing else is touched.
        dialogos.respostas << Resposta::Sim;
        // The new Sim deletes row 2 (b) and leaves only the [NOVO] row. The next click finds row 2
        // gone and warns, leaving [NOVO] alone.
        janela->ButtonDeleteRowClick();
        QCOMPARE(janela->GridConfigDadosSaida->model()->rowCount(), 1);
        janela->ButtonDeleteRowClick();
        QCOMPARE(dialogos.avisos.last(), QString("Selecione uma linha para excluir."));
        QCOMPARE(janela->tabelaConfig().celula(0, 1), QString("[NOVO]"));
    }

    void arrastar_linha_reordena_o_mapeamento()
    {
        carregarTexto("a,b,c\n1,2,3\n");
        janela->ButtonSaidaTextClick();
        QHeaderView *linhas = janela->GridConfigDadosSaida->verticalHeader();
        // `moveSection(0, 2)` moves visual row 0 (a) to after c. The table itself is reordered to
        // b, c, a, and the header is set back to identity.
        linhas->moveSection(0, 2); // the row of a dragged below the row of c
        QCOMPARE(janela->tabelaConfig().celula(0, 1), QString("b"));
        QCOMPARE(janela->tabelaConfig().celula(0, 3), QString("a"));
        QCOMPARE(linhas->logicalIndex(0), 0); // the view shows the table's order
        QCOMPARE(janela->GridConfigDadosSaida->model()->index(2, 0).data().toString(), QString("a"));
    }

    void excel_grande_dividido_se_o_usuario_quiser()
    {
        // With the names line, this makes 66001 rows, more than the 65536 rows of an Excel 97–2003
        // sheet. The window offers to split the output.
        QByteArray linhas = "n\n";
        for (int i = 1; i <= 66000; ++i)
            linhas += QByteArray::number(i) + '\n';
        carregarTexto(linhas);
        janela->ButtonSaidaExcelClick();
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        // Não to the first offer saves nothing. Sim to the second writes two sheets.
        dialogos.respostas << Resposta::Nao << Resposta::Sim;
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QVERIFY(dialogos.perguntas.last().startsWith("A saída tem mais linhas do que uma planilha do Excel 97–2003"));
        QVERIFY(!QFile::exists(documentos.filePath("SaidaExcel.xls")));
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY(dialogos.avisos.last().endsWith("Planilhas gravadas: Planilha1, Planilha2."));
    }

    void formatacao_atualiza_a_saida()
    {
        carregarTexto("nome\nana\n");
        janela->ButtonSaidaTextClick();
        editarFormatacao(1, ">");
        QCOMPARE(janela->tabelaConfig().celula(4, 1), QString("ANA"));
        // A date mask on a value that is not a date gives one error. The output cell keeps "ANA"
        // from the mask before.
        editarFormatacao(1, "dd/mm/yyyy"); // not a date: the error shows, the output stays
        QCOMPARE(dialogos.erros.size(), 1);
        QCOMPARE(janela->tabelaConfig().celula(4, 1), QString("ANA"));
        dialogos.respostas << Resposta::Sim;
        // The inserted [NOVO] row becomes row 1. In a [NOVO] row column 3 is a constant, so ">" is
        // output as itself and not as the upper-case mask.
        janela->ButtonInsertRowClick();
        editarFormatacao(1, ">");
        QCOMPARE(janela->tabelaConfig().celula(4, 1), QString(">"));
    }

    void processar_e_salvar_texto()
    {
        // No input is loaded yet, so the run only warns.
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos, QStringList{"Nenhum arquivo para entrada foi selecionado."});
        carregarTexto("nome,cidade\nAna,São Paulo  \nO'Brien,Rio\n");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos.last(), QString("Nenhum arquivo para saída foi selecionado."));
        janela->ButtonSaidaTextClick();
        // Before any run there is nothing to save, and no file may appear.
        janela->BotaoSalvarArquivoGratisClick(); // before any run there is nothing to save
        AguardarTrabalho(*janela);
        QVERIFY(!QFile::exists(documentos.filePath("SaidaTexto.txt")));
        QCOMPARE(dialogos.avisos.last(), QString("Nenhuma saída para salvar. Processe o arquivo primeiro."));

        const QStringList antes = linhasEntrada();
        // Index 1 of the delimiter box is the apostrophe. O'Brien becomes 'O''BRIEN', with the
        // inner apostrophe doubled and the ">" mask applied. The names line is not delimited, and
        // the trailing blanks inside a value are kept.
        janela->ComboBoxDelimitador->setCurrentIndex(1);
        janela->CheckBoxIncluirCampos->setChecked(true);
        editarFormatacao(1, ">");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        const QString esperado = "nome,cidade\n'ANA','São Paulo  '\n'O''BRIEN','Rio'";
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), esperado);
        QCOMPARE(linhasEntrada(), antes); // the input grid is back as the file has it
        // A second run on the grid the first run left gives the same text.
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), esperado);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        // The saved file has CRLF line ends and Latin-1 bytes: "ã" is the single byte 0xE3.
        QCOMPARE(documento("SaidaTexto.txt"),
                 QByteArray("nome,cidade\r\n'ANA','S\xE3o Paulo  '\r\n'O''BRIEN','Rio'\r\n"));
        // What the user types into the memo is what gets saved, trailing blanks cut.
        janela->TMSFMXMemoTextoSaida->setPlainText("editado   \nà mão");
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(documento("SaidaTexto.txt"), QByteArray("editado\r\n\xE0 m\xE3o\r\n"));
    }

    // A file this window did not write since the input was loaded is replaced only when the
    // user says so; "Não" saves nothing.
    void salvar_pergunta_antes_de_substituir()
    {
        const QString destino = documentos.filePath("SaidaTexto.txt");
        // A file that this window did not write is already at the default destination.
        gravarArquivo(destino, "de outro programa");
        carregarTexto("a,b\n1,2\n");
        janela->ButtonSaidaTextClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        // The question shows the path with the platform's separators.
        const QString pergunta = "O arquivo " + QDir::toNativeSeparators(destino) + " já existe. Deseja substituí-lo?";
        dialogos.respostas << Resposta::Nao;
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas, QStringList{pergunta});
        QCOMPARE(lerArquivo(destino), QByteArray("de outro programa"));
        dialogos.respostas << Resposta::Sim;
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        // The queued Sim gives the second question its answer, and the file is replaced with the
        // run's single record line.
        QCOMPARE(dialogos.perguntas.size(), 2);
        QCOMPARE(lerArquivo(destino), QByteArray("1,2\r\n"));
        // Written by this window for this input: saved again without a question.
        janela->TMSFMXMemoTextoSaida->setPlainText("editado");
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas.size(), 2);
        QCOMPARE(lerArquivo(destino), QByteArray("editado\r\n"));
        // Another input asks again; the answer by default is No.
        carregarTexto("a,b\n3,4\n");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas, (QStringList{pergunta, pergunta, pergunta}));
        QCOMPARE(lerArquivo(destino), QByteArray("editado\r\n"));
        // A new file is written at once.
        QFile::remove(destino);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas.size(), 3);
        QCOMPARE(lerArquivo(destino), QByteArray("3,4\r\n"));
    }

    // "Salvar como…" offers the usual name and folder and saves where the user says; SQL
    // output never writes the field names as a record.
    void salvar_como()
    {
        carregarTexto("a,b\n1,2\n");
        janela->ButtonSaidaSqlClick();
        janela->EditNomeTabela->setText("t");
        // Field names are turned on, yet SQL writes one INSERT for the single record and no extra
        // INSERT for the names.
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText().count("INSERT INTO"), 1);
        QCOMPARE(janela->BotaoSalvarComo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(janela->BotaoSalvarComo->text(), QString("Salvar como…"));

        const QString escolhido = pasta.filePath("minha saída.sql");
        dialogos.arquivos.enqueue(escolhido);
        janela->BotaoSalvarComo->trigger();
        AguardarTrabalho(*janela);
        // The dialog was offered the default name in the documents folder. The file went only
        // where the user chose, and the default path stays absent.
        QCOMPARE(dialogos.propostos, QStringList{documentos.filePath("SaidaTexto.sql")});
        QCOMPARE(lerArquivo(escolhido), QByteArray("INSERT INTO t (a,b) VALUES (1,2);\r\n"));
        QVERIFY(!QFile::exists(documentos.filePath("SaidaTexto.sql")));

        // The queue is empty, so the dialog returns nothing: a cancel. No question and no file
        // follow.
        janela->BotaoSalvarComo->trigger(); // cancelled: nothing happens
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas, QStringList());
        const QString outro = gravarArquivo(pasta.filePath("outro.sql"), "de outro");
        dialogos.arquivos.enqueue(outro);
        janela->BotaoSalvarComo->trigger();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas,
                 QStringList{"O arquivo " + QDir::toNativeSeparators(outro) + " já existe. Deseja substituí-lo?"});
        QCOMPARE(lerArquivo(outro), QByteArray("de outro"));
        // This path was written by the window earlier in the test, so saving there again asks
        // nothing.
        dialogos.arquivos.enqueue(escolhido); // written by this window: no question
        janela->BotaoSalvarComo->trigger();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.perguntas.size(), 1);
    }

    // A folder whose name an old system wrote in Latin-1, chosen as Qt's file dialog shows
    // it (U+FFFD for the odd byte): what is saved there is named by the folder's own bytes,
    // and a file already there is found: asked about, or given one more sheet.
    void salvar_como_em_pasta_latin1()
    {
        // The folder's name has a byte that is not valid UTF-8. It is made with `mkdir` on raw
        // bytes, because a QString path could not spell it.
        const QByteArray pastaLatin1 = QFile::encodeName(pasta.path()) + "/sa\xED" "das";
        QVERIFY(::mkdir(pastaLatin1.constData(), 0755) == 0);
        // The cleanup unlinks each entry by its raw bytes before `rmdir`, because `QTemporaryDir`
        // could not remove names it cannot represent.
        const auto apagar = qScopeGuard([&] { // QTemporaryDir cannot name what is in it
            for (const char *nome : {"m\xC3\xAAs.xls", "nova.sql", "rel\xE1torio.sql"})
                ::unlink(pastaLatin1 + '/' + nome);
            ::rmdir(pastaLatin1.constData());
        });
        // Decoding the folder's bytes as UTF-8 turns the odd byte into U+FFFD. This is the path a
        // file dialog would hand to the window.
        const auto comoODialogoMostra = [&](const QByteArray &nome) {
            return QString::fromUtf8(pastaLatin1 + '/' + nome);
        };
        const auto conteudo = [&](const QByteArray &nome) {
            // The check reads through the app's byte-name helpers, so it opens the file that truly
            // holds those bytes.
            return lerArquivo(CaminhoParaAbrir(NomeArquivoDeBytes(pastaLatin1 + '/' + nome)).caminho());
        };
        const QByteArray antigo = "rel\xE1torio.sql";
        {
            // Raw `open` with `O_EXCL` gives the existing file the folder's own byte name, which
            // the window must later recognise.
            const int fd = ::open(pastaLatin1 + '/' + antigo, O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0 && ::write(fd, "antigo", 6) == 6);
            ::close(fd);
        }
        carregarTexto("a,b\n1,2\n");
        janela->ButtonSaidaSqlClick();
        janela->EditNomeTabela->setText("t");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        const QByteArray insercao = "INSERT INTO t (a,b) VALUES (1,2);\r\n";

        dialogos.arquivos.enqueue(comoODialogoMostra("nova.sql"));
        janela->BotaoSalvarComo->trigger();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(conteudo("nova.sql"), insercao);
        QCOMPARE(dialogos.avisos.last(), "Arquivo salvo com sucesso em: " + comoODialogoMostra("nova.sql"));

        // The loop saves over the old file twice. Não keeps "antigo", and then Sim replaces it
        // with the insert.
        dialogos.respostas << Resposta::Nao << Resposta::Sim;
        for (const QByteArray &esperado : {QByteArray("antigo"), insercao}) {
            dialogos.arquivos.enqueue(comoODialogoMostra(antigo));
            janela->BotaoSalvarComo->trigger();
            AguardarTrabalho(*janela);
            QCOMPARE(dialogos.perguntas.last(),
                     "O arquivo " + comoODialogoMostra(antigo) + " já existe. Deseja substituí-lo?");
            QCOMPARE(conteudo(antigo), esperado);
        }

        janela->ButtonSaidaExcelClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        const QString planilha = comoODialogoMostra("m\xC3\xAAs.xls"); // a new name, typed in UTF-8
        for (const QString &aviso :
             {"Arquivo salvo com sucesso em: " + planilha, "Planilha 'Planilha2' acrescentada a " + planilha}) {
            dialogos.arquivos.enqueue(planilha);
            janela->BotaoSalvarComo->trigger();
            AguardarTrabalho(*janela);
            QCOMPARE(dialogos.erros, QStringList());
            QCOMPARE(dialogos.avisos.last(), aviso);
        }
        // Only the three expected names may be in the folder, so a temporary file left from a save
        // would fail the test.
        QByteArrayList nomes; // the folder's entries as bytes: nothing else, and no temporary left
        DIR *d = ::opendir(pastaLatin1.constData());
        QVERIFY(d);
        while (const dirent *e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                nomes << e->d_name;
        ::closedir(d);
        std::sort(nomes.begin(), nomes.end());
        QCOMPARE(nomes, (QByteArrayList{"m\xC3\xAAs.xls", "nova.sql", antigo}));
    }

    // An output too big for the memo is shown whole in the viewer in its place; saving
    // writes the generated lines, and another output format takes the viewer away first.
    void saida_enorme_no_visor_salva_as_linhas_geradas()
    {
        QByteArray entrada = "n,texto\n";
        int linhas = 0;
        // The loop grows the input past 17 MiB. Line counts are kept in `linhas` to check the
        // viewer's last line.
        while (entrada.size() < 17 * 1024 * 1024)
            entrada += QByteArray::number(++linhas) + ",um valor qualquer de exemplo\n";
        carregarTexto(entrada);
        janela->ButtonSaidaTextClick();
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        VisorTexto *visor = janela->VisorTextoSaida;
        QCOMPARE(janela->pilhaSaida->currentWidget(), visor);
        QVERIFY(janela->TMSFMXMemoTextoSaida->toPlainText().isEmpty());
        QCOMPARE(visor->linhas(), linhas + 1);
        QCOMPARE(visor->linha(0), QString("n,texto"));
        QCOMPARE(visor->linha(linhas), QString::number(linhas) + ",um valor qualquer de exemplo");
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        // With no delimiter and the default comma, each output line equals its input line. The
        // saved file is therefore the input with CRLF line ends.
        QCOMPARE(documento("SaidaTexto.txt"), QByteArray(entrada).replace("\n", "\r\n"));
        // Choosing another format takes the viewer down before it shows its output. The viewer is
        // emptied, and the memo is back and editable.
        janela->ButtonSaidaSqlClick();
        QCOMPARE(janela->pilhaSaida->currentWidget(), janela->TMSFMXMemoTextoSaida);
        QCOMPARE(visor->linhas(), 0);
        QVERIFY(!janela->TMSFMXMemoTextoSaida->isReadOnly());
    }

    // A run reads the input grid as it stands, a cell the user changed included, and
    // leaves it so.
    void processar_usa_e_mantem_a_grade_editada()
    {
        carregarTexto("nome\nAna\n");
        janela->ButtonSaidaTextClick();
        // Column 1 of row 2 is the only record's value, changed in the grid and not in the file.
        janela->gradeEntrada().setCelula(1, 2, "Bia");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), QString("Bia"));
        QCOMPARE(linhasEntrada(), (QStringList{"nome", "Bia"}));
    }

    void so_cabecalho_com_mascara()
    {
        // The file has only a names line.
        carregarTexto("nome\n");
        janela->ButtonSaidaTextClick();
        editarFormatacao(1, ">");
        janela->CheckBoxIncluirCampos->setChecked(true);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        // Only the names line is written, and the ">" mask does not touch it: "nome" stays lower
        // case.
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), QString("nome"));
    }

    // A table built for another input, or SQL without a table name: the run stops before
    // it starts, and nothing changes.
    void processamento_recusado_data()
    {
        QTest::addColumn<QString>("original"); // column 0 of mapping row 1
        QTest::addColumn<bool>("semCabecalho");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("mensagem");
        // Every refused run lists the missing names joined by ", ", followed by the advice to
        // rebuild the table.
        const QString campos = "Os campos da tabela de configurações a seguir não existem no arquivo de entrada: %1. "
                               "Escolha o formato de saída de novo para remontar a tabela.";
        QTest::newRow("campo que a entrada nao tem") << "sumiu" << false << "t" << campos.arg("sumiu");
        // The names match "a" with ASCII case ignored, but a trailing blank does not match, so "A
        // " is reported.
        QTest::newRow("caixa ASCII casa, branco final nao") << "A " << false << "t" << campos.arg("A ");
        QTest::newRow("sem cabecalho: a primeira linha e o cabecalho") << "1" << true << "t" << campos.arg("1");
        QTest::newRow("nome da tabela vazio") << "A" << false << ""
                                              << "Informe o nome da tabela para a saída SQL.";
        QTest::newRow("nome da tabela em branco") << "A" << false << "  "
                                                  << "Informe o nome da tabela para a saída SQL.";
    }
    void processamento_recusado()
    {
        QFETCH(QString, original);
        QFETCH(bool, semCabecalho);
        QFETCH(QString, tabela);
        QFETCH(QString, mensagem);
        carregarTexto("a,b\n1,2\n");
        janela->ButtonSaidaSqlClick();
        janela->EditNomeTabela->setText("t");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        const QString saida = janela->TMSFMXMemoTextoSaida->toPlainText();
        QCOMPARE(saida, QString("INSERT INTO t (a,b) VALUES (1,2);"));
        // Row 1 gets the row's name, and rows 2 and 3 both get "x". The message lists "x" once
        // after the first name, for example "sumiu, x".
        janela->tabelaConfig().setCelula(0, 1, original);
        janela->tabelaConfig().setCelula(0, 2, "x"); // named twice, listed once
        janela->tabelaConfig().setRowCount(4);
        janela->tabelaConfig().setCelula(0, 3, "x");
        janela->CheckBoxSemCabecalho->setChecked(semCabecalho);
        janela->EditNomeTabela->setText(tabela);
        const QStringList antes = linhasEntrada();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        // This makes the expected message for the missing names, from ": sumiu." to ": sumiu, x.".
        // The table-name rows keep their message.
        if (mensagem.startsWith("Os campos"))
            mensagem.replace(": " + original + ".", ": " + original + ", x.");
        QCOMPARE(dialogos.avisos.last(), mensagem);
        // The refusal comes before the run, so the input grid and the earlier output both stay as
        // they were.
        QCOMPARE(linhasEntrada(), antes);
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), saida);
    }

    void tabela_remontada_processa()
    {
        // Another input with other names: choosing the output format again rebuilds the table.
        carregarTexto("a,b\n1,2\n");
        janela->ButtonSaidaTextClick();
        // The new input has the names c and d, but the table still maps a and b, so the run is
        // refused.
        carregarTexto("c;d\n3;4\n");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QVERIFY(
            dialogos.avisos.last().startsWith("Os campos da tabela de configurações a seguir não existem no arquivo "
                                              "de entrada: a, b."));
        janela->ButtonSaidaTextClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        // Choosing TEXT again rebuilds the table for c and d, and the default comma separator
        // gives "3,4".
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), QString("3,4"));
    }

    // A run that fails after the output was cleared leaves nothing to save; the file saved
    // before stays as it was.
    void salvar_depois_de_falha()
    {
        carregarTexto("a\n1\n");
        janela->ButtonSaidaExcelClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        const QByteArray salvo = documento("SaidaExcel.xls");
        QVERIFY(!salvo.isEmpty());
        QFile::remove(documentos.filePath("abc.csv"));
        // A folder named "abc.csv" blocks the staging file, so the next run fails with one error
        // after it has cleared the output.
        QDir(documentos.path()).mkdir("abc.csv"); // the staging file cannot be written
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros.size(), 1);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos.last(), QString("Nenhuma saída para salvar. Processe o arquivo primeiro."));
        // The workbook saved before the failure is byte for byte as it was.
        QCOMPARE(documento("SaidaExcel.xls"), salvo);
    }

    // A save that fails midway (here: the file size limit) reports the error and leaves the
    // previous file whole, with no temporary file beside it.
    void gravacao_que_falha_preserva_o_anterior_data()
    {
        QTest::addColumn<bool>("excel");
        QTest::newRow("texto") << false;
        QTest::newRow("planilha acrescentada") << true;
    }
    void gravacao_que_falha_preserva_o_anterior()
    {
        QFETCH(bool, excel);
        carregarTexto("a\n1\n");
        excel ? janela->ButtonSaidaExcelClick() : janela->ButtonSaidaTextClick();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        const QString nome = excel ? "SaidaExcel.xls" : "SaidaTexto.txt";
        const QByteArray salvo = documento(nome);
        QVERIFY(!salvo.isEmpty());
        QByteArray grande = "a\n";
        // About 20000 lines make the output far larger than the limit of the old size plus 4096
        // bytes, so the save fails partway.
        for (int i = 0; i < 20000; ++i)
            grande += "um valor qualquer " + QByteArray::number(i) + '\n';
        carregarTexto(grande);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        const int avisos = dialogos.avisos.size();
        // Only the text save asks, because a new input was loaded. A workbook would take a new
        // sheet without a question.
        if (!excel) // another input: replacing the text file is asked (a workbook gets a sheet more)
            dialogos.respostas << Resposta::Sim;
        {
            // The limit covers only this save and is lifted when the block ends, before the file
            // checks below.
            const LimiteTamanhoArquivo limite(salvo.size() + 4096);
            janela->BotaoSalvarArquivoGratisClick();
            AguardarTrabalho(*janela);
        }
        QCOMPARE(dialogos.erros.size(), 1);
        // A failed write is told as the disk's or folder's problem, saying nothing was written.
        QVERIFY2(dialogos.erros[0].endsWith(DicaDoCodigo(CodigoErro::Gravacao)), qPrintable(dialogos.erros[0]));
        QCOMPARE(dialogos.avisos.size(), avisos); // no "salvo com sucesso"
        QCOMPARE(documento(nome), salvo);
        // Besides the staging file only the saved file remains, so nothing partial or temporary is
        // left behind.
        QStringList arquivos = QDir(documentos.path()).entryList(QDir::Files);
        arquivos.removeOne("abc.csv");
        QCOMPARE(arquivos, QStringList{nome});
    }

    // The output grid's cells are the values as generated, never the lines split again:
    // a value holding the separator stays one cell, apostrophe delimiters stay in it, double
    // quotes around it (the delimiter, or the quoting of the text file) do not. "abc.csv"
    // keeps the lines. Saving twice adds a second sheet, read back by xlrd and LibreOffice.
    void saida_excel_data()
    {
        // Separator index 0 is comma, 2 is '|' and 3 is ';'. Delimiter index 0 is none, 1 is
        // apostrophe and 2 is double quote.
        QTest::addColumn<QByteArray>("entrada");
        QTest::addColumn<int>("separador");
        QTest::addColumn<int>("delimitador");
        QTest::addColumn<Celulas>("celulas");
        QTest::addColumn<QByteArray>("abc");
        QTest::newRow("apostrofo e virgula decimal")
            << QByteArray("n,v,w\nx,\"5629,63\",fim\n") << 0 << 1 << Celulas{{"'x'", "'5629,63'", "'fim'"}}
            << QByteArray("'x','5629,63','fim'\r\n");
        // Equal comma counts in the first two lines would once split these at the commas.
        QTest::newRow("separador | e uma virgula por linha")
            << QByteArray("n,v\nx,\"1,5\"\ny,\"2,5\"\n") << 2 << 1 << Celulas{{"'x'", "'1,5'"}, {"'y'", "'2,5'"}}
            << QByteArray("'x'|'1,5'\r\n'y'|'2,5'\r\n");
        // With no delimiter, `abc.csv` quotes "1,5" as CSV does, but the cell holds the bare value
        // 1,5.
        QTest::newRow("sem delimitador") << QByteArray("n,v\nx,\"1,5\"\n") << 0 << 0 << Celulas{{"x", "1,5"}}
                                         << QByteArray("x,\"1,5\"\r\n");
        // The double quotes inside the value are doubled in `abc.csv`. The cell keeps the value as
        // generated, without the surrounding quotes.
        QTest::newRow("aspas duplas como delimitador")
            << QByteArray("n,v\nx,a \"b\";c\n") << 3 << 2 << Celulas{{"x", "a \"b\";c"}}
            << QByteArray("\"x\";\"a \"\"b\"\";c\"\r\n");
    }
    void saida_excel()
    {
        QFETCH(QByteArray, entrada);
        QFETCH(int, separador);
        QFETCH(int, delimitador);
        QFETCH(Celulas, celulas);
        QFETCH(QByteArray, abc);
        carregarTexto(entrada);
        janela->ButtonSaidaExcelClick();
        janela->ComboBoxSeparador->setCurrentIndex(separador);
        janela->ComboBoxDelimitador->setCurrentIndex(delimitador);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        Celulas grade;
        // Row 0 and column 0 are headers, so the comparison starts at cell (1, 1).
        for (int r = 1; r < janela->gradeSaida().rowCount(); ++r) {
            QStringList linha;
            for (int c = 1; c < janela->gradeSaida().columnCount(); ++c)
                linha << janela->gradeSaida().celula(c, r);
            grade << linha;
        }
        QCOMPARE(grade, celulas);
        QCOMPARE(documento("abc.csv"), abc);

        // Two saves into the same workbook: the second adds "Planilha2", and the checks read that
        // second sheet.
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        janela->BotaoSalvarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        const QString planilha = documentos.filePath("SaidaExcel.xls");
        QCOMPARE(dialogos.avisos.last(), "Planilha 'Planilha2' acrescentada a " + planilha);
        QProcess xlrd;
        // The script opens the workbook with xlrd and prints, as JSON, the sheet names followed by
        // the rows of the sheet at index 1.
        xlrd.start("/usr/bin/python3",
                   {"-c",
                    "import sys,json,xlrd;b=xlrd.open_workbook(sys.argv[1]);s=b.sheet_by_index(1);"
                    "print(json.dumps([b.sheet_names()]+[s.row_values(r) for r in range(s.nrows)]))",
                    planilha});
        xlrd.waitForFinished(60000);
        Celulas lidas;
        for (const QVariant &linha : QJsonDocument::fromJson(xlrd.readAllStandardOutput()).toVariant().toList())
            lidas << linha.toStringList();
        // The first row read is the list of sheet names, and the rows after it must equal the
        // expected cells.
        QCOMPARE(lidas, (Celulas{{"Planilha1", "Planilha2"}} + celulas));

        QTemporaryDir lo;
        QProcess soffice;
        // LibreOffice runs with its own profile in a temporary folder, so it needs no existing
        // user profile. Its CSV for the second sheet is named "SaidaExcel-Planilha2.csv".
        soffice.start("soffice",
                      {"--headless", "-env:UserInstallation=" + QUrl::fromLocalFile(lo.filePath("perfil")).toString(),
                       "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                       "--outdir", lo.path(), planilha});
        QVERIFY(soffice.waitForFinished(240000));
        Celulas pelaLibreOffice;
        for (const QStringList &linha : lerCsv(QString::fromUtf8(lerArquivo(lo.filePath("SaidaExcel-Planilha2.csv")))))
            pelaLibreOffice << linha;
        QCOMPARE(pelaLibreOffice, celulas);

        // "Salvar como .xlsx": a new SaidaExcel.xlsx each time, named in the message.
        QVERIFY(janela->BotaoSalvarXlsx->isVisible());
        janela->BotaoSalvarXlsxClick();
        AguardarTrabalho(*janela);
        janela->BotaoSalvarXlsxClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        const QString xlsx = documentos.filePath("SaidaExcel.xlsx");
        QCOMPARE(dialogos.avisos.last(), "Arquivo salvo com sucesso em: " + xlsx);
        // Each .xlsx save writes a new file, so its first sheet holds this run's cells.
        const xls::FolhaLida folha = xlsx::lerPrimeiraFolha(xlsx, QLocale(QLocale::Portuguese, QLocale::Brazil));
        Celulas doXlsx;
        for (int r = 0; r < folha.linhas; ++r) {
            QStringList linha;
            for (int c = 0; c < folha.colunas; ++c)
                linha << folha.texto(r, c);
            doXlsx << linha;
        }
        QCOMPARE(doXlsx, celulas);
        janela->ButtonSaidaTextClick();
        QVERIFY(!janela->BotaoSalvarXlsx->isVisible());
    }

    // After a run the input grid is as the format's load leaves it, so a second run gives
    // the same output.
    void processar_duas_vezes_por_formato_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("SQL") << "sql/clientes.sql";
        QTest::newRow("JSON") << "json/clientes.json";
        QTest::newRow("XML") << "xml/clientes.xml";
    }
    void processar_duas_vezes_por_formato()
    {
        QFETCH(QString, fixture);
        // Each row loads a fixture through its format's own input command.
        dialogos.arquivos.enqueue(QStringLiteral(FIXTURES_DIR "/") + fixture);
        if (fixture.endsWith(".sql"))
            janela->ButtonEntradaSqlClick();
        else if (fixture.endsWith(".json"))
            janela->ButtonEntradaJsonClick();
        else
            janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        const QStringList antes = linhasEntrada();
        const int avisos = dialogos.avisos.size();
        janela->ButtonSaidaSqlClick();
        janela->EditNomeTabela->setText("t");
        // The second mapping row gets ">", so the first and the second runs both apply a mask.
        editarFormatacao(2, ">");
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        const QString primeira = janela->TMSFMXMemoTextoSaida->toPlainText();
        QVERIFY(primeira.startsWith("INSERT INTO t ("));
        QCOMPARE(linhasEntrada(), antes);
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), primeira);
        QCOMPARE(dialogos.erros, QStringList());
        // The second run must not repeat the notices of the load.
        QCOMPARE(dialogos.avisos.size(), avisos); // the load's notices are not repeated
    }

    // The preview is the run of the table's samples: its lines (and, for EXCEL, its grid)
    // are what a run of that one record makes, a quoted constant and a mask included.
    void visualizacao_diz_o_que_a_execucao_escreve_data()
    {
        QTest::addColumn<bool>("excel");
        QTest::addColumn<int>("delimitador");
        QTest::newRow("TEXT sem delimitador") << false << 0;
        QTest::newRow("TEXT com apostrofo") << false << 1;
        QTest::newRow("EXCEL com apostrofo") << true << 1;
    }
    void visualizacao_diz_o_que_a_execucao_escreve()
    {
        QFETCH(bool, excel);
        QFETCH(int, delimitador);
        carregarTexto("nome,idade\nAna,30\n");
        excel ? janela->ButtonSaidaExcelClick() : janela->ButtonSaidaTextClick();
        janela->ComboBoxDelimitador->setCurrentIndex(delimitador);
        janela->CheckBoxIncluirCampos->setChecked(true);
        dialogos.respostas << Resposta::Sim;
        janela->ButtonInsertRowClick();
        // The inserted constant row is row 1 and gets "c" as its output name. The fields move
        // down, so "nome" is row 2.
        janela->tabelaConfig().setCelula(ColunaConfig::Desejado, 1, "c");
        // The constant is written with apostrophes. With the apostrophe delimiter the preview must
        // not hold "''abc", which would be an apostrophe doubled before the constant.
        editarFormatacao(1, "'abc'");
        editarFormatacao(2, ">");
        const auto grade = [this] {
            QStringList linhas;
            for (int r = 1; r < janela->gradeSaida().rowCount(); ++r)
                for (int c = 1; c < janela->gradeSaida().columnCount(); ++c)
                    linhas << janela->gradeSaida().celula(c, r);
            return linhas;
        };
        // The preview is taken before any run, and the later run must write exactly its text and
        // grid.
        janela->BotaoVisualizarTextoSaidaClick();
        const QString previa = janela->TMSFMXMemoTextoSaida->toPlainText();
        const QStringList gradePrevia = grade();
        janela->BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(previa, janela->TMSFMXMemoTextoSaida->toPlainText());
        QVERIFY2(previa.contains("ANA") && previa.contains("abc") && !previa.contains("''abc"), qPrintable(previa));
        QCOMPARE(gradePrevia, grade());
        // Only EXCEL fills the output grid. For TEXT both grids are empty.
        QCOMPARE(gradePrevia.isEmpty(), !excel);
    }

    void visualizacao()
    {
        carregarTexto("nome,idade\nAna,30\nRui,41\n");
        janela->ButtonSaidaSqlClick();
        editarFormatacao(1, ">");
        janela->EditNomeTabela->setText("t");
        janela->CheckBoxIncluirCampos->setChecked(true);
        const QStringList antes = linhasEntrada();
        janela->BotaoVisualizarTextoSaidaClick();
        // The preview is the first record alone: no names line even with fields on, and ANA is
        // unquoted because no delimiter is set.
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), QString("INSERT INTO t (nome,idade) VALUES (ANA,30);"));
        QCOMPARE(linhasEntrada(), antes);

        // The format is set directly, and the table-name field doubles as the XML root name.
        EstadoTrabalho::FormatoArquivoSaida = "XML"; // as an opened template sets it
        janela->EditNomeTabela->clear();
        janela->BotaoVisualizarTextoSaidaClick();
        QCOMPARE(dialogos.avisos.last(), QString("Insira o nome do Nó Raiz"));
        janela->EditNomeTabela->setText("clientes");
        janela->ComboBoxDelimitador->setCurrentIndex(1);
        janela->BotaoVisualizarTextoSaidaClick();
        QTreeWidgetItem *raiz = janela->TreeViewSaida->topLevelItem(0);
        QCOMPARE(raiz->text(0), QString("clientes"));
        QCOMPARE(raiz->childCount(), 2);
        // The root has one child for each field, shown as "name: value". The apostrophe delimiter
        // wraps each value.
        QCOMPARE(raiz->child(0)->text(0), QString("nome: 'ANA'"));
        QCOMPARE(raiz->child(1)->text(0), QString("idade: '30'"));
        // The XML preview goes to the tree, and the memo is left empty.
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText(), QString());
    }
};

QTEST_MAIN(TesteSaidaJanela)
#include "teste_saida_janela.moc"
