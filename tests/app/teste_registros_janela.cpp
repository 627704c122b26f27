// The input trees' "Usar como registro" and "Levar para cada registro" in the main window.
#include "../apoio.h"
#include "../entrada/grade_teste.h"
#include "../lote/execucao_lote.h"
#include "app/barra_registros.h"
#include "cancelamento_roteirizado.h"
#include "json_grande.h"
#include "janela_de_teste.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// The index under pai whose text starts with each step in turn.
QModelIndex itemPorTextos(const QAbstractItemModel &modelo, const QStringList &passos)
{
    // The walk starts at the model's invisible root. Each step goes one level down, to the first
    // child whose text starts with the step. With {"NFe", "infNFe", "det"} it makes three
    // descents. A step with no match ends the walk with an invalid index.
    QModelIndex atual;
    for (const QString &passo : passos) {
        QModelIndex achado;
        // The loop stops at the first match, so a shorter step can stop on an earlier sibling
        // whose text merely starts with it. The order of the rows decides which one wins.
        for (int r = 0; r < modelo.rowCount(atual) && !achado.isValid(); ++r) {
            const QModelIndex filho = modelo.index(r, 0, atual);
            if (modelo.data(filho).toString().startsWith(passo))
                achado = filho;
        }
        if (!achado.isValid())
            return {};
        atual = achado;
    }
    return atual;
}

// Runs the command line tool with these arguments and turns its JSON output into rows. The tests
// then compare those rows, cell by cell, with the window's input grid.
QList<QStringList> linhasDoLote(const QStringList &argumentos) { return LinhasJson(executar(argumentos).saida); }

} // namespace

// `init` opens a new window for each test and `cleanup` drops it. The scripted dialogs and the
// documents folder last for the whole test case, so each test clears the errors and notices it
// does not want to count.
class TesteRegistrosJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;

    void escolher(QTreeView *arvore, const QStringList &textos)
    {
        // A missing item fails the test with the path joined by '/', instead of selecting an
        // invalid index and failing later without saying why.
        const QModelIndex indice = itemPorTextos(*arvore->model(), textos);
        QVERIFY2(indice.isValid(), qPrintable(textos.join('/')));
        arvore->setCurrentIndex(indice);
    }
    // Writes the large JSON to the documents folder on each call. The cancellation tests need a
    // read long enough to be stopped midway.
    QString jsonGrande() { return gravarArquivo(documentos.filePath("grande.json"), JsonDeMuitosRegistros()); }
    // An open JSON template that keeps configuracoes (its mapping and record path).
    void abrirTemplateJson(const QString &configuracoes)
    {
        TTemplateVO modelo;
        modelo.Id = 7;
        modelo.FormatoEntrada = QStringLiteral("JSON");
        modelo.Configuracoes = configuracoes;
        // The template is put straight into the window, without the template dialog. Only `Id`,
        // `FormatoEntrada` and `Configuracoes` are set. The next JSON load then takes the record
        // path and the carried fields from `Configuracoes`.
        janela->ObjetoTemplate = modelo;
    }
    // `findChild` returns null when the layout has no button of that object name. A wrong name
    // therefore crashes the test at the click.
    QPushButton *botao(QWidget *layout, const char *nome) { return layout->findChild<QPushButton *>(nome); }
    // This is the text of the layout's record bar. It lists the record chosen and the paths
    // carried into each record.
    QString rotulo(QWidget *layout) { return layout->findChild<BarraRegistros *>()->texto(); }

private slots:
    void initTestCase() { qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8()); }
    void init() { janela = AbrirJanelaDeTeste(dialogos); }
    void cleanup() { janela.reset(); }

    void notaFiscalPorItem()
    {
        const QString nota = fixture("xml/nfe_dois_itens.xml");
        dialogos.arquivos.enqueue(nota);
        janela->ButtonEntradaXmlClick();
        AguardarTrabalho(*janela);
        // The simple reading cannot take an invoice's repeated items, yet the tree is there.
        QCOMPARE(dialogos.erros.size(), 1);
        QVERIFY(dialogos.erros[0].endsWith("Nome de campo repetido no primeiro registro: \"det\" e \"det\" (nomes de "
                                           "campos não distinguem maiúsculas de minúsculas)."));
        QCOMPARE(dialogos.avisos, QStringList{"Para ler os registros aninhados, escolha na árvore o elemento que se "
                                              "repete e use \"Usar como registro\"."});
        // Column 0 is the header, so a column count of 1 means the failed reading left no field
        // columns.
        QCOMPARE(janela->gradeEntrada().columnCount(), 1);
        dialogos.erros.clear();
        dialogos.avisos.clear();
        QWidget *layout = janela->LayoutTreeViewXMLEntrada;
        // Nothing can be carried before a record is chosen, so "Levar para cada registro" starts
        // disabled.
        QVERIFY(!botao(layout, "ButtonLevarParaCadaRegistro")->isEnabled());

        escolher(janela->TreeViewXMLEntrada, {"NFe", "infNFe", "det"});
        botao(layout, "ButtonUsarComoRegistro")->click();
        AguardarTrabalho(*janela);
        // `nNF` and `CNPJ` lie outside the repeated "det". They are carried, so each item's row
        // repeats the invoice's number and the issuer's CNPJ.
        escolher(janela->TreeViewXMLEntrada, {"NFe", "infNFe", "ide", "nNF"});
        botao(layout, "ButtonLevarParaCadaRegistro")->click();
        AguardarTrabalho(*janela);
        escolher(janela->TreeViewXMLEntrada, {"NFe", "infNFe", "emit", "CNPJ"});
        botao(layout, "ButtonLevarParaCadaRegistro")->click();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(dialogos.avisos, QStringList());
        QCOMPARE(janela->registrosEntrada().registro, QStringLiteral("NFe/infNFe/det"));
        QCOMPARE(rotulo(layout),
                 QStringLiteral("Registro: NFe/infNFe/det  •  Levando: NFe/infNFe/ide/nNF, NFe/infNFe/emit/CNPJ"));
        // The same rows as the command line gives.
        QCOMPARE(conteudo(janela->gradeEntrada()),
                 linhasDoLote({"grade", nota, "--registro", "NFe/infNFe/det", "--levar",
                               "NFe/infNFe/ide/nNF,NFe/infNFe/emit/CNPJ"}));
        // Column 1 of row 2 is the first record's first cell.
        QCOMPARE(janela->gradeEntrada().celula(1, 2), QStringLiteral("1234"));

        // The mapping table follows the new fields.
        janela->ButtonSaidaTextClick();
        // Choosing an output format after the record read rebuilds the mapping table from the new
        // fields. Its third row is "@nItem".
        QCOMPARE(janela->tabelaConfig().celula(0, 3), QStringLiteral("@nItem"));

        // A field inside the record is one of its columns already.
        escolher(janela->TreeViewXMLEntrada, {"NFe", "infNFe", "det", "prod", "xProd"});
        // The field lies under NFe/infNFe/det, the chosen record. Carrying it adds nothing, so the
        // window only gives a notice.
        botao(layout, "ButtonLevarParaCadaRegistro")->click();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.avisos,
                 QStringList{"\"NFe/infNFe/det/prod/xProd\" está dentro do registro: já é uma das suas colunas."});

        // The simple reading fails again: the records chosen stay.
        botao(layout, "ButtonRegistrosSimples")->click();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros.size(), 1);
        QCOMPARE(janela->registrosEntrada().registro, QStringLiteral("NFe/infNFe/det"));
        QCOMPARE(janela->tabelaConfig().celula(0, 3), QStringLiteral("@nItem"));
    }

    void respostaDeApi()
    {
        const QString api = fixture("json/api_resultados.json");
        dialogos.arquivos.enqueue(api);
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QWidget *layout = janela->LayoutTreeViewJSONEntrada;
        // The JSON tree's root shows as "{}", and "resultados" is its array of records.
        escolher(janela->FMXJsonTreeViewEntrada, {"{}", "resultados"});
        botao(layout, "ButtonUsarComoRegistro")->click();
        AguardarTrabalho(*janela);
        escolher(janela->FMXJsonTreeViewEntrada, {"{}", "total"});
        botao(layout, "ButtonLevarParaCadaRegistro")->click();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(conteudo(janela->gradeEntrada()),
                 linhasDoLote({"grade", api, "--registro", "resultados", "--levar", "total"}));
        // Row 1 holds the names. A nested object becomes one column whose name is its path, here
        // "endereco/cidade" in column 4.
        QCOMPARE(janela->gradeEntrada().celula(4, 1), QStringLiteral("endereco/cidade"));

        // Back to the simple reading.
        botao(layout, "ButtonRegistrosSimples")->click();
        AguardarTrabalho(*janela);
        // The record choice is switched off, and the grid shows the top level again: its first
        // name is "pagina".
        QVERIFY(!janela->registrosEntrada().ativo());
        QCOMPARE(janela->gradeEntrada().celula(1, 1), QStringLiteral("pagina"));

        // A new file is read the simple way again.
        dialogos.arquivos.enqueue(api);
        // The same file, loaded again, is read the simple way. A record choice does not outlive
        // its load.
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QVERIFY(!janela->registrosEntrada().ativo());
        QCOMPARE(rotulo(layout), QStringLiteral("Registros: os da leitura simples"));
    }

    // With a template open that keeps a record path, a file of its format is read by it.
    void templateAbertoLeComOCaminho()
    {
        // The template's `Configuracoes` keeps its record path in a "#registro=" line and its
        // carried fields in a "#levar=" line, separated by CRLF.
        abrirTemplateJson(QStringLiteral("5,1\r\n#registro=resultados\r\n#levar=total\r\n"));
        const QString api = fixture("json/api_resultados.json");
        dialogos.arquivos.enqueue(api);
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        QCOMPARE(dialogos.erros, QStringList());
        // The record path comes from the open template alone. No tree item was chosen and no
        // button was clicked.
        QCOMPARE(janela->registrosEntrada().registro, QStringLiteral("resultados"));
        QCOMPARE(conteudo(janela->gradeEntrada()),
                 linhasDoLote({"grade", api, "--registro", "resultados", "--levar", "total"}));
    }

    // "Usar como registro" reads the file again on the worker: "Cancelar" or Escape while
    // it reads leaves the grid, the mapping table and the record choice as they were.
    void releituraCancelada_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("Escape") << true;
    }
    void releituraCancelada()
    {
        QFETCH(bool, escape);
        dialogos.arquivos.enqueue(jsonGrande());
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        dialogos.erros.clear();
        dialogos.avisos.clear();
        janela->show();
        // Builds the mapping table first, so its first cell can be checked as unchanged after the
        // cancel.
        janela->ButtonSaidaTextClick();
        const QList<QStringList> grade = conteudo(janela->gradeEntrada());
        const QString mapeamento = janela->tabelaConfig().celula(0, 1);
        escolher(janela->FMXJsonTreeViewEntrada, {"{}", "resultados"});
        CancelamentoRoteirizado cancelamento;
        cancelamento.escape = escape;
        // The scripted cancellation runs the command and stops it once, with the button or Escape
        // as the row says. `textoDaBarra` keeps the progress text shown at that moment.
        cancelamento.executar(*janela, [&] { janela->UsarComoRegistroClick(); });
        QCOMPARE(cancelamento.cancelamentos, 1);
        // The stop has to land while the grid is still "Carregando", or the test would prove
        // nothing about a cancelled reread.
        QVERIFY2(cancelamento.textoDaBarra.startsWith("Carregando"), qPrintable(cancelamento.textoDaBarra));
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY(!janela->registrosEntrada().ativo());
        QCOMPARE(conteudo(janela->gradeEntrada()), grade);
        QCOMPARE(janela->tabelaConfig().celula(0, 1), mapeamento);
        // Not cancelled, the same command reads the records.
        janela->UsarComoRegistroClick();
        AguardarTrabalho(*janela);
        QCOMPARE(janela->registrosEntrada().registro, QStringLiteral("resultados"));
        QVERIFY(conteudo(janela->gradeEntrada()) != grade);
    }

    // The template's record path is read on the load's worker: a stop while it reads
    // leaves the window as it was before the load.
    void templateAbertoCargaCancelada()
    {
        // This template keeps only a record path and carries nothing.
        abrirTemplateJson(QStringLiteral("2,1\r\n#registro=resultados\r\n"));
        janela->show();
        const QList<QStringList> antes = conteudo(janela->gradeEntrada());
        dialogos.arquivos.enqueue(jsonGrande());
        CancelamentoRoteirizado cancelamento;
        // `quando` picks the progress text that triggers the stop. It waits for the record pass
        // ("Lendo os registros"), so the plain load before it is allowed to finish.
        cancelamento.quando = [](const QString &texto, int) { return texto.startsWith("Lendo os registros"); };
        cancelamento.executar(*janela, [&] { janela->ButtonEntradaJsonClick(); });
        QCOMPARE(cancelamento.cancelamentos, 1);
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(conteudo(janela->gradeEntrada()), antes);
        QVERIFY(!janela->registrosEntrada().ativo());
        // The input path stays empty, so after the stop the load counts as never made.
        QCOMPARE(EstadoTrabalho::CaminhoArquivoEntrada, QString());
    }

    // Nothing chosen on the tree, or nothing carried before a record: a notice, nothing changes.
    void semEscolha()
    {
        dialogos.arquivos.enqueue(fixture("json/api_resultados.json"));
        janela->ButtonEntradaJsonClick();
        AguardarTrabalho(*janela);
        const QList<QStringList> antes = conteudo(janela->gradeEntrada());
        // The order of the two calls matters. "Levar" with no record gives the first notice, and
        // "Usar" with nothing chosen on the tree gives the second, in the list's order.
        janela->LevarParaCadaRegistroClick();
        janela->UsarComoRegistroClick();
        // Neither command starts a worker. The window is idle straight after the calls.
        QVERIFY(!janela->trabalhando());
        QCOMPARE(dialogos.avisos, (QStringList{"Escolha primeiro o registro, com \"Usar como registro\".",
                                               "Escolha na árvore de entrada o elemento ou vetor."}));
        QCOMPARE(conteudo(janela->gradeEntrada()), antes);
    }
};

QTEST_MAIN(TesteRegistrosJanela)
#include "teste_registros_janela.moc"
