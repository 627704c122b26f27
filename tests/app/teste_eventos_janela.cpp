// "Upload", "Download" and "File List" in the main window against a real server: a file
// sent for the open template, its result fetched into the documents folder and the output
// memo, and what the user sees when nothing is chosen or the server is gone.
#include "servicos/biblioteca.h"
#include "templates/cliente_template.h"
#include "templates/conexao_eventos.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "templates/registro_template.h"
#include "../apoio.h"
#include "../servidor_real.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

class TesteEventosJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    ServidorReal *servidor_ = nullptr;
    DialogosRoteirizados dialogos;
    std::unique_ptr<TFPrincipal> janela;
    int idTemplate = 0;

    QByteArray retorno()
    {
        QFile f(documentos.filePath("retorno.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void enviar(const QByteArray &conteudo)
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("clientes.csv"), conteudo));
        janela->UploadClick();
        QCOMPARE(dialogos.erros, QStringList());
        QVERIFY2(dialogos.avisos.last().contains("registros processados"), qPrintable(dialogos.avisos.last()));
        QCOMPARE(janela->FBytesToTransfer, conteudo.size());
    }

private slots:
    void initTestCase()
    {
        qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8());
        servidor_ = new ServidorReal;
        qputenv("PLANDORA_DADOS_URL", servidor_->urlDados.toUtf8());
        qputenv("PLANDORA_EVENTOS_URL", servidor_->urlEventos.toUtf8());
        ClienteTabelaTemplate t;
        t.inserir();
        const TTemplateVO r{0, 1, {}, "clientes", {}, "TEXT", "SQL", "clientes", "clientes", "0", "1", {}, "N"};
        GravarTemplateNaLinha(t, r, r.Nome, GerarMD5(r.Nome));
        t.aplicarAtualizacoes();
        idTemplate = t.campoInteiro(QStringLiteral("ID"));
    }
    void cleanupTestCase() { delete servidor_; }
    void init()
    {
        dialogos = DialogosRoteirizados();
        janela = std::make_unique<TFPrincipal>(dialogos);
    }
    void cleanup() { janela.reset(); }

    void envio_cancelado_ou_sem_template_nada_envia()
    {
        janela->UploadClick();
        QCOMPARE(dialogos.avisos, QStringList{"Abra um template antes de enviar um arquivo."});
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        janela->UploadClick(); // the file dialog cancelled
        QCOMPARE(dialogos.avisos.size(), 1);
        QCOMPARE(ConexaoEventos().listar(), QString());
    }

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
        janela->ButtonSaidaTextClick();
        TTemplateVO t{idTemplate, 1, {}, "t", {}, "TEXT", "TEXT", {}, {}, separador, delimitador, {}, campos};
        janela->ObjetoTemplate = t;
        janela->BotaoProcessarArquivoClick();
        if (esperado == "erro") {
            QCOMPARE(dialogos.erros.size(), 1);
            QVERIFY(dialogos.erros[0].contains("\"t\""));
            QCOMPARE(janela->gradeEntrada().columnCount(), 3); // untouched
            return;
        }
        QCOMPARE(dialogos.erros, QStringList());
        QCOMPARE(janela->TMSFMXMemoTextoSaida->toPlainText().trimmed(), esperado);
    }

    void mapeamento_com_linha_a_mais_nao_muda_a_grade()
    {
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), "id,nome\n1,Ana\n"));
        janela->ButtonEntradaTextClick();
        janela->ButtonSaidaTextClick();
        TabelaMapeamento &config = janela->tabelaConfig();
        config.setRowCount(config.rowCount() + 1);
        config.setCelula(0, config.rowCount() - 1, "sobra");
        janela->ObjetoTemplate = TTemplateVO{idTemplate, 1, {}, "t", {}, "TEXT", "TEXT", {}, {}, "1", "0", {}, "N"};
        const QString antes = janela->gradeEntrada().celula(2, 1);
        janela->BotaoProcessarArquivoClick();
        QCOMPARE(dialogos.avisos, QStringList{"Devolve mensagem do servidor informando que arquivo não tem a mesma "
                                              "quantidade de colunas do template"});
        QCOMPARE(janela->gradeEntrada().celula(2, 1), antes);
        QCOMPARE(janela->gradeEntrada().columnCount(), 3);
    }

    void enviar_baixar_e_substituir()
    {
        janela->ObjetoTemplate = TTemplateVO();
        janela->ObjetoTemplate->Id = idTemplate;
        enviar("id,nome\n1,Ana\n");
        janela->DownloadClick();
        const QString caminho = documentos.filePath("retorno.csv");
        QCOMPARE(dialogos.avisos.last(), "Download concluído... Arquivo salvo em: " + caminho);
        const QByteArray primeiro = retorno();
        QVERIFY(primeiro.contains("'Ana'"));
        QCOMPARE(primeiro, ConexaoEventos().baixar("retorno.csv"));
        QVERIFY(janela->TMSFMXMemoTextoSaida->toPlainText().contains("'Ana'"));

        enviar("id,nome\n2,José\n3,Rui\n");
        janela->DownloadClick();
        QVERIFY(retorno().contains("'Rui'"));
        QVERIFY(!retorno().contains("'Ana'"));
        janela->FileListClick();
        QVERIFY(dialogos.avisos.last().startsWith("clientes.csv\t"));

        // The server gone: the failure is told and the file fetched before stays whole.
        const QByteArray antes = retorno();
        servidor_->parar();
        janela->DownloadClick();
        janela->UploadClick();
        dialogos.arquivos.enqueue(pasta.filePath("clientes.csv"));
        janela->UploadClick();
        servidor_->iniciar();
        QCOMPARE(dialogos.erros.size(), 2);
        QVERIFY2(dialogos.erros[0].startsWith("O download falhou: "), qPrintable(dialogos.erros[0]));
        QVERIFY2(dialogos.erros[1].startsWith("O envio falhou: "), qPrintable(dialogos.erros[1]));
        QVERIFY(dialogos.erros[0].size() > QString("O download falhou: ").size());
        QCOMPARE(retorno(), antes);
    }
};

QTEST_MAIN(TesteEventosJanela)
#include "teste_eventos_janela.moc"
