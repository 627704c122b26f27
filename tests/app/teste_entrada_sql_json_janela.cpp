/*
 * Qt Test cases drive the main window through its SQL and JSON input buttons. Each case queues a
 * file path in the scripted dialogs, then clicks, and waits for the background job before checking
 * errors, warnings, input format, memo text, highlighter keywords, the grid and the JSON tree.
 * Each test gets a fresh window in init and drops it in cleanup, while both temporary folders live
 * for the whole run. Several tests first load a small CSV so that a failed or rejected load can be
 * seen to leave that earlier state in place.
 */
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/expansor.h"
#include "app/janela_principal.h"
#include "janela_de_teste.h"
#include "../apoio.h"
#include "app/lista_imagens.h"
#include "app/realce_sintaxe.h"

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTreeView>

namespace {
// Every JSON processing error starts with this prefix and then the parser's own message, so tests
// compare the whole text by concatenation.
const QString kPrefixoJson = QStringLiteral(
    "Ocorreu um erro ao tentar processar o arquivo JSON. Informe o erro ao administrador do sistema: \r\r");
const QString kSemRegistros = QStringLiteral("O arquivo JSON não contém registros.");
} // namespace

class TesteEntradaSqlJsonJanela : public QObject {
    Q_OBJECT
    QTemporaryDir pasta, documentos;
    // Supplies queued answers to the window's file dialogs and records the error and warning texts
    // it was asked to show; it outlives each window because it is a member.
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    // Writes the bytes into the per-run folder and returns the resulting path, which tests hand to
    // the dialog queue.
    QString arquivo(const QString &nome, const QByteArray &conteudo)
    {
        return gravarArquivo(pasta.filePath(nome), conteudo);
    }
    QAbstractItemModel *arvore() const { return janela->FMXJsonTreeViewEntrada->model(); }
    QString textoDaArvore(const QModelIndex &indice) const { return arvore()->data(indice).toString(); }
    QStringList palavrasDoRealce() const { return janela->realceEntrada->esquema().palavrasChave; }

private slots:
    // Runs once before any init, so every window created later writes staging files such as
    // abc.csv into this temporary folder.
    void initTestCase() { qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8()); }
    void init() { janela = AbrirJanelaDeTeste(dialogos); }
    void cleanup() { janela.reset(); }

    void sql_enche_grade_memo_e_arquivo_de_trabalho()
    {
        const QString script = fixture("sql/clientes.sql");
        dialogos.arquivos.enqueue(script);
        janela->ButtonEntradaSqlClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(dialogos.avisos, QStringList());
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("SQL"));
        QCOMPARE(janela->ExpanderConfigEntrada->titulo(), "Arquivo de Entrada [" + script + "]");
        QCOMPARE(janela->alturaConfigEntrada(), 200);
        QCOMPARE(janela->pilhaEntrada->currentWidget(), janela->LayoutGridEntrada);
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString::fromUtf8(lerArquivo(script)));
        QCOMPARE(palavrasDoRealce(), EsquemaRealce::sql().palavrasChave);
        QCOMPARE(janela->TMSFNCSpreadGridEntrada->model()->rowCount(), 4);
        // SQL values keep their quotes as written in the insert; celula takes column then row,
        // with row 1 as the header, so this is the second record's city.
        QCOMPARE(janela->gradeEntrada().celula(3, 3), QString("'Belo Horizonte'"));
        // SQL grid headers are column letters, index 2 giving "C", unlike JSON where header 1 is
        // the field name "nome".
        QCOMPARE(janela->TMSFNCSpreadGridEntrada->model()->headerData(2, Qt::Horizontal).toString(), QString("C"));
        // The staging CSV uses CRLF line ends and keeps the SQL quoting.
        QVERIFY(lerArquivo(documentos.filePath("abc.csv")).startsWith("id,nome,cidade\r\n1,'Ana','Rio'\r\n"));
    }

    // The staging file that cannot be written stops the load before the window changes.
    void sql_sem_arquivo_de_trabalho_nada_muda()
    {
        dialogos.arquivos.enqueue(arquivo("a.csv", "a,b\n1,2"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        QFile::remove(documentos.filePath("abc.csv"));
        // A directory named like the staging file makes its write fail.
        QVERIFY(QDir(documentos.path()).mkdir("abc.csv"));
        dialogos.arquivos.enqueue(fixture("sql/clientes.sql"));
        janela->ButtonEntradaSqlClick();
        AguardarTrabalho(*janela);
        // The directory is removed before the checks, because a failing QCOMPARE returns early and
        // would leave it behind.
        QVERIFY(QDir(documentos.path()).rmdir("abc.csv"));
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY(dialogos.erros[0].startsWith("Ocorreu um erro ao tentar processar o arquivo SQL."));
        QVERIFY(dialogos.erros[0].contains("abc.csv"));
        // The format stays "TEXT" from the CSV loaded first, showing that the failed SQL load did
        // not switch it.
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("TEXT"));
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString("a,b\n1,2"));
        QCOMPARE(janela->gradeEntrada().celula(2, 2), QString("2"));
    }

    void sql_sem_insert_so_avisa()
    {
        dialogos.arquivos.enqueue(arquivo("a.csv", "a,b\n1,2"));
        janela->ButtonEntradaTextClick();
        AguardarTrabalho(*janela);
        // The script has a select but no insert, which is only a warning and leaves the earlier
        // load untouched.
        dialogos.arquivos.enqueue(arquivo("consulta.sql", "select * from clientes;"));
        janela->ButtonEntradaSqlClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(dialogos.avisos, QStringList{"O arquivo que foi carregado não parece um arquivo SQL válido. Não "
                                              "existem instruções \"insert into...\""});
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("TEXT"));
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString("a,b\n1,2"));
        QCOMPARE(janela->gradeEntrada().celula(2, 2), QString("2"));
    }

    void json_arvore_fechada_memo_e_grade()
    {
        const QString json = fixture("json/clientes.json");
        dialogos.arquivos.enqueue(json);
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(dialogos.avisos.size(), 1);
        QVERIFY(dialogos.avisos[0].endsWith(": tags."));
        QCOMPARE(EstadoTrabalho::FormatoArquivoEntrada, QString("JSON"));
        QCOMPARE(janela->pilhaEntrada->currentWidget(), janela->LayoutTreeViewJSONEntrada);
        QCOMPARE(janela->alturaConfigEntrada(), 200);
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString::fromUtf8(lerArquivo(json)));
        // JSON input reuses the XML highlighting keywords.
        QCOMPARE(palavrasDoRealce(), EsquemaRealce::xml().palavrasChave);

        QCOMPARE(arvore()->rowCount(), 1);
        const QModelIndex raiz = arvore()->index(0, 0);
        // Container labels show brackets or braces plus the child count; record labels add the
        // 1-based index and two spaces.
        QCOMPARE(textoDaArvore(raiz), QString("[] (3)"));
        QVERIFY(!janela->FMXJsonTreeViewEntrada->isExpanded(raiz));
        QCOMPARE(arvore()->rowCount(raiz), 3);
        QCOMPARE(textoDaArvore(arvore()->index(1, 0, raiz)), QString("[1]  {} (3)"));
        // The fourth member of the first record is the nested address object; its grandparent is
        // the root array.
        const QModelIndex endereco = arvore()->index(3, 0, arvore()->index(0, 0, raiz));
        QCOMPARE(textoDaArvore(endereco), QString("endereco :  {} (2)"));
        QCOMPARE(arvore()->parent(endereco).parent(), raiz);
        QCOMPARE(textoDaArvore(arvore()->index(0, 0, endereco)), QString("cidade : \"Rio\""));
        const auto imagem = [&](const QModelIndex &i) {
            // QIcon has no equality operator, so icons are compared through cacheKey against the
            // shared image list: the folder image for objects and the leaf image for scalars.
            return arvore()->data(i, Qt::DecorationRole).value<QIcon>().cacheKey();
        };
        QCOMPARE(imagem(endereco), ListaImagens()[kImagemPasta].cacheKey());
        QCOMPARE(imagem(arvore()->index(0, 0, endereco)), ListaImagens()[kImagemFolha].cacheKey());

        QCOMPARE(janela->gradeEntrada().rowCount(), 5);
        // Nested objects reach the grid as compact JSON text in one cell.
        QCOMPARE(janela->gradeEntrada().celula(4, 2), QString("{\"cidade\":\"Rio\",\"uf\":\"RJ\"}"));
        QCOMPARE(janela->TMSFNCSpreadGridEntrada->model()->headerData(1, Qt::Horizontal).toString(), QString("nome"));

        // Loading again shows every item closed.
        janela->FMXJsonTreeViewEntrada->expand(raiz);
        QVERIFY(janela->FMXJsonTreeViewEntrada->isExpanded(raiz));
        dialogos.arquivos.enqueue(json);
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QVERIFY(!janela->FMXJsonTreeViewEntrada->isExpanded(arvore()->index(0, 0)));
    }

    void json_invalido_com_linha_e_coluna()
    {
        // The second line is ` {"a" 2}]`; counting from 1, the space is column 1 and the `2` is
        // column 7, which is where the parser expected ':'.
        const QByteArray texto = "[{\"a\": 1},\n {\"a\" 2}]";
        dialogos.arquivos.enqueue(arquivo("ruim.json", texto));
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QCOMPARE(
            dialogos.erros,
            QStringList{kPrefixoJson + "JSON inválido: esperava ':' depois do nome de um membro (linha 2, coluna 7)."});
        // Nothing of the bad file reaches the window.
        QCOMPARE(arvore()->rowCount(), 0);
        QCOMPARE(janela->gradeEntrada().columnCount(), 0);
        QCOMPARE(janela->TMSFMXMemoTextoEntrada->toPlainText(), QString());
    }

    void json_sem_registros_avisa()
    {
        dialogos.arquivos.enqueue(arquivo("vazio.json", "[]"));
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(dialogos.avisos, QStringList{kSemRegistros});
        // An empty array still creates a root node, labelled with count 0 and having no children.
        QCOMPARE(textoDaArvore(arvore()->index(0, 0)), QString("[] (0)"));
        QVERIFY(!arvore()->hasChildren(arvore()->index(0, 0)));
    }

    void grade_refeita_do_memo_editado()
    {
        dialogos.arquivos.enqueue(fixture("json/clientes.json"));
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QTextCursor cursor(janela->TMSFMXMemoTextoEntrada->document());
        cursor.select(QTextCursor::Document);
        // Replaces the whole memo text, so the grid is rebuilt from the edited text rather than
        // from the file.
        cursor.insertText("{\"x\": 9}");
        janela->CopiaJsonParaGrid();
        QCOMPARE(janela->gradeEntrada().celula(1, 1), QString("x"));
        QCOMPARE(janela->gradeEntrada().celula(1, 2), QString("9"));
        // Only the grid follows the memo; the tree still shows the three records from the file.
        QCOMPARE(textoDaArvore(arvore()->index(0, 0)), QString("[] (3)"));
    }

    void json_de_uma_linha_enorme_vem_inteiro_para_a_grade()
    {
        QByteArray json = "[";
        // All 20000 objects sit on one line, long enough for the memo to cut its display.
        for (int i = 0; i < 20000; ++i)
            json += (i ? ",{\"n\":" : "{\"n\":") + QByteArray::number(i) + "}";
        json += "]";
        dialogos.arquivos.enqueue(arquivo("longa.json", json));
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY(janela->TMSFMXMemoTextoEntrada->toPlainText().contains("linha cortada na exibição"));
        // As with 3 records giving 5 rows, 20000 records give 20002; row 20001 holds the last
        // record, n = 19999.
        QCOMPARE(janela->gradeEntrada().rowCount(), 20002);
        QCOMPARE(janela->gradeEntrada().celula(1, 20001), QString("19999"));
        QCOMPARE(arvore()->rowCount(arvore()->index(0, 0)), 20000);
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TesteEntradaSqlJsonJanela)
#include "teste_entrada_sql_json_janela.moc"
