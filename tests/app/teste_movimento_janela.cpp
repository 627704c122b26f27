// Each "Processar Arquivo" run is reported to the user service for the signed-in user.
#include "../apoio.h"
#include "../servidor_soap_teste.h"
#include "app/dialogos_roteirizados.h"
#include "app/estado_trabalho.h"
#include "app/janela_principal.h"
#include "janela_de_teste.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// Each row scripts the server's answer and then checks what the server received and what the user
// saw. The server is started once for all rows, and `pelaJanela` is not used here, so the window
// is built directly on the stack.
class TesteMovimentoJanela : public QObject {
    Q_OBJECT
    QTemporaryDir documentos, pasta;
    std::unique_ptr<ServidorSoapPhp> php;

private slots:
    void initTestCase()
    {
        qputenv("PLANDORA_DOCUMENTOS", documentos.path().toUtf8());
        php = std::make_unique<ServidorSoapPhp>();
        QVERIFY(php->pronto());
        // Points the user service at the test server's endpoint. It is set only after `pronto()`
        // passed, because `endpoint()` would mean nothing for a server that did not start.
        qputenv("PLANDORA_USUARIO_URL", php->endpoint().toUtf8());
    }
    void cleanupTestCase() { php.reset(); }

    void relatorio_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QStringList>("erros");
        QTest::newRow("aceito") << "qualquer coisa" << QStringList();
        // A failed report shows its text once, saying that the run is complete all the same.
        QTest::newRow("falha") << QString::fromUtf8("FALHA:Usuário desconhecido")
                               << QStringList{QString::fromUtf8("O arquivo foi processado, mas o registro do "
                                                                "processamento não chegou ao serviço de usuários: "
                                                                "Usuário desconhecido")};
    }
    void relatorio()
    {
        QFETCH(QString, resposta);
        QFETCH(QStringList, erros);
        // "*" gives every request the row's answer. In the "falha" row, the error the user sees
        // ends with the text that follows "FALHA:", here "Usuário desconhecido".
        php->definirRespostas({{"*", resposta}});
        DialogosRoteirizados dialogos;
        EstadoTrabalho::FormatoArquivoSaida.clear();
        TFPrincipal janela(dialogos);
        janela.EmailLogin = QString::fromUtf8(" Zé@Empresa.com ");
        dialogos.arquivos.enqueue(gravarArquivo(pasta.filePath("entrada.csv"), "a,b\n1,2\n"));
        janela.ButtonEntradaTextClick();
        AguardarTrabalho(janela);
        janela.ButtonSaidaSqlClick();
        janela.EditNomeTabela->setText("t");
        // Requests made before the run, such as those while loading, are left out. Only what the
        // run itself sent is compared.
        const qsizetype antes = php->recebidos().size();
        janela.BotaoProcessarArquivoGratisClick();
        AguardarTrabalho(janela);
        // The report joins four parts with '|': the login, the input format, MOVIMENTO and the
        // output format. For a text input saved as SQL this gives "…|TEXT|MOVIMENTO|SQL".
        QCOMPARE(php->textosRecebidos().mid(antes),
                 QStringList{QString::fromUtf8(" Zé@Empresa.com |TEXT|MOVIMENTO|SQL")});
        QCOMPARE(dialogos.erros, erros);
        QVERIFY(dialogos.avisos.isEmpty());
        QCOMPARE(janela.TMSFMXMemoTextoSaida->toPlainText(), QString("INSERT INTO t (a,b) VALUES (1,2);"));
        QCOMPARE(janela.gradeEntrada().celula(1, 2), QString("1")); // the input is back as the file has it
    }
};

QTEST_MAIN(TesteMovimentoJanela)
#include "teste_movimento_janela.moc"
