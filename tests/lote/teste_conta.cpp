// plandora-lote conta end to end against PHP's SoapServer as the user service.
#include "../servidor_soap_teste.h"
#include "servicos/biblioteca.h"
#include "execucao_lote.h"

// One PHP SoapServer stands in for the user service and is shared by every test in the class; each
// test sets the replies it expects.
class TesteConta : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorSoapPhp> php;

    // The account comes from the environment, never from the command line.
    Execucao conta(const QStringList &argumentos, const QString &endpoint = {},
                   const QString &email = QString::fromUtf8("Zé&<x>@empresa.com"),
                   const QString &senha = QString::fromUtf8("pã|o"))
    {
        // Runs "conta" with the endpoint, e-mail and password in PLANDORA_USUARIO_URL,
        // PLANDORA_EMAIL and PLANDORA_SENHA. The default e-mail and password hold &, <, >, accents
        // and "|", the character that joins the parts of the text sent.
        return executar(QStringList{"conta"} + argumentos,
                        {"PLANDORA_USUARIO_URL=" + (endpoint.isEmpty() ? php->endpoint() : endpoint),
                         "PLANDORA_EMAIL=" + email, "PLANDORA_SENHA=" + senha});
    }

private slots:
    void initTestCase()
    {
        php = std::make_unique<ServidorSoapPhp>();
        // A failed QVERIFY here fails every test, since none can run without the server.
        QVERIFY(php->pronto());
    }
    void cleanupTestCase() { php.reset(); }

    void operacoes_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QString>("enviado");
        QTest::addColumn<QString>("resposta");
        const QString email = QString::fromUtf8("Zé&<x>@empresa.com");
        const QString senha = QString::fromUtf8("pã|o");
        // consultar sends the MD5 of both e-mail and password; cadastrar and reenviar-email send
        // the e-mail as is and only the password's MD5.
        QTest::newRow("consultar") << "consultar" << GerarMD5(email) + "|" + GerarMD5(senha) + "|CONSULTA"
                                   << "INATIVO";
        QTest::newRow("cadastrar") << "cadastrar" << email + "|" + GerarMD5(senha) + "|CADASTRO"
                                   << QString::fromUtf8("CADASTRO|Conta criada, veja o e-mail");
        QTest::newRow("reenviar-email") << "reenviar-email" << email + "|" + GerarMD5(senha) + "|REENVIA_EMAIL"
                                        << "";
    }
    void operacoes()
    {
        QFETCH(QString, operacao);
        QFETCH(QString, enviado);
        QFETCH(QString, resposta);
        // Any text other than the expected one gets FALHA:inesperado, so a malformed request shows
        // up as wrong output.
        php->definirRespostas({{enviado, resposta}, {"*", "FALHA:inesperado"}});
        const Execucao e = conta({operacao});
        QCOMPARE(e.erro, QByteArray());
        QCOMPARE(e.status, 0);
        // The reply is printed followed by a newline; the empty reenviar-email reply gives just
        // "\n".
        QCOMPARE(QString::fromUtf8(e.saida), resposta + "\n");
        QCOMPARE(php->textosRecebidos().last(), enviado);
    }

    void falhas()
    {
        php->definirRespostas({{"*", QString::fromUtf8("FALHA:Serviço em manutenção")}});
        // The service's failure and a service out of reach: status 3, not the data's 1.
        Execucao e = conta({"consultar"}, {}, "a@bc.d", "x");
        // A reply starting with FALHA: becomes the message after the prefix on standard error,
        // with status 3.
        QCOMPARE(e.status, 3);
        QCOMPARE(e.saida, QByteArray());
        QCOMPARE(QString::fromUtf8(e.erro), QString::fromUtf8("plandora-lote: Serviço em manutenção\n"));

        const QString fora =
            QStringLiteral("http://127.0.0.1:%1/vorazuru/multi/plandora/serverUsuario.php").arg(PortaSemServico());
        // The port from PortaSemServico has no service listening, and the error names the URL it
        // tried.
        e = conta({"consultar", "--email", "a@bc.d"}, fora);
        QCOMPARE(e.status, 3);
        QVERIFY2(QString::fromUtf8(e.erro).contains(fora), e.erro.constData());

        // An unknown operation is a usage error, status 2.
        QCOMPARE(conta({"apagar"}).status, 2);
        // A password on the command line would show to every user of the machine.
        const qsizetype antes = php->textosRecebidos().size();
        e = conta({"consultar", "--email", "a@bc.d", "--senha", "x"});
        QCOMPARE(e.status, 2);
        QVERIFY2(e.erro.contains("PLANDORA_SENHA"), e.erro.constData());
        // The request count is unchanged, so the rejected run contacted the service zero times.
        QCOMPARE(php->textosRecebidos().size(), antes);
    }
};

QTEST_GUILESS_MAIN(TesteConta)
#include "teste_conta.moc"
