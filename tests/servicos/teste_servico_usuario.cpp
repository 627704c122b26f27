// The user-service client against PHP's own SoapServer, and the messages it sends.
#include "../servidor_soap_teste.h"
#include "servicos/biblioteca.h"
#include "servicos/envelope_soap.h"
#include "servicos/mensagens_usuario.h"
#include "servicos/servico_usuario.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>

namespace {

// The call's reply, or "ERRO:" and the error's text.
QString chamar(const QString &endpoint, const QString &texto)
{
    try {
        // Passing false calls the endpoint directly, while porWsdl passes true with a WSDL
        // address.
        return ObterServicoUsuario(false, endpoint)->getUser(texto);
    } catch (const ErroServico &erro) {
        // Errors are turned into text so that each data row compares a single string.
        return QStringLiteral("ERRO:") + erro.mensagem();
    }
}

// Namespace of the body's first element in a request as received.
QString espacoDoGetUser(const QString &corpo)
{
    QXmlStreamReader xml(corpo);
    // Envelope and Body are entered, and every other element, such as Header, is skipped whole.
    // getUser is therefore found only as a child of Body.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("getUser"))
            return xml.namespaceUri().toString();
        if (xml.name() != QLatin1String("Envelope") && xml.name() != QLatin1String("Body"))
            xml.skipCurrentElement();
    }
    // If no getUser element exists, the result is an empty string.
    return {};
}

} // namespace

class TesteServicoUsuario : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorSoapPhp> php;

private slots:
    void initTestCase()
    {
        php = std::make_unique<ServidorSoapPhp>();
        // When initTestCase fails, QTest runs none of the other test functions.
        QVERIFY2(php->pronto(), "php -S did not start (php-cli and php-soap are installed by scripts/setup)");
    }
    void cleanupTestCase() { php.reset(); }

    void mensagens_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("esperado");
        const QString md5Senha = GerarMD5("s3nha");
        // CONSULTA hashes the e-mail exactly as typed, including spaces and capitals, and joins it
        // with the password hash and the operation using '|'.
        QTest::newRow("consulta: os dois em MD5") << "CONSULTA"
                                                  << " Ana@x.com "
                                                  << "s3nha" << GerarMD5(" Ana@x.com ") + "|" + md5Senha + "|CONSULTA";
        QTest::newRow("cadastro: e-mail como digitado") << "CADASTRO"
                                                        << " Ana@x.com "
                                                        << "s3nha"
                                                        << " Ana@x.com |" + md5Senha + "|CADASTRO";
        // The '|' inside the e-mail is sent unescaped.
        QTest::newRow("reenvio") << "REENVIA_EMAIL"
                                 << "a|b@cd.e"
                                 << "s3nha"
                                 << "a|b@cd.e|" + md5Senha + "|REENVIA_EMAIL";
        // Operation names are compared with case, so "consulta" matches nothing and the message is
        // empty.
        QTest::newRow("operacao desconhecida nao envia nada") << "consulta"
                                                              << "a@bc.d"
                                                              << "x"
                                                              << "";
    }
    void mensagens()
    {
        QFETCH(QString, operacao);
        QFETCH(QString, email);
        QFETCH(QString, senha);
        QFETCH(QString, esperado);
        QCOMPARE(MensagemUsuario(operacao, email, senha), esperado);
    }

    // PHP receives each text exactly as sent, with the SOAP binding the service expects.
    void textoChegaIntacto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("movimento") << MensagemMovimento("ana@empresa.com.br", "TEXT", "SQL");
        QTest::newRow("e comercial e menor") << "a&b<c>d@x&amp;.com|s|CADASTRO";
        QTest::newRow("acentos") << QString::fromUtf8("joão.conceição@exemplo.com.br|ç|CADASTRO");
        QTest::newRow("barras a mais") << "a|b|c|d|e|f";
        QTest::newRow("aspas e apostrofo") << "\"o'brien\"@x.com";
        QTest::newRow("brancos nas pontas e quebras") << "  a@b.com \t\r\n x\r";
        QTest::newRow("fora do BMP") << QString::fromUtf8("😀@emoji.com");
        QTest::newRow("vazio") << "";
    }
    void textoChegaIntacto()
    {
        QFETCH(QString, texto);
        // The number of requests is counted first, so the test can require exactly one new
        // request.
        const qsizetype antes = php->recebidos().size();
        QCOMPARE(chamar(php->endpoint(), texto), QString("OK"));
        const QList<QJsonObject> recebidos = php->recebidos();
        QCOMPARE(recebidos.size(), antes + 1);
        const QJsonObject chamada = recebidos.last();
        QCOMPARE(chamada.value("dados").toString(), texto);
        // The SOAPAction header is the endpoint plus "#getUser", wrapped in double quotes.
        QCOMPARE(chamada.value("acao").toString(), '"' + php->endpoint() + "#getUser\"");
        QCOMPARE(chamada.value("tipo").toString(), QString("text/xml; charset=utf-8"));
        // The getUser element's namespace must be the endpoint URL itself.
        QCOMPARE(espacoDoGetUser(chamada.value("corpo").toString()), php->endpoint());
    }

    // Replies come back as PHP sent them; a fault carries its text.
    void respostas_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("codigo") << "INATIVO"
                                << "INATIVO";
        QTest::newRow("com barra") << QString::fromUtf8("ERRO|Conta bloqueada & suspensa <já>")
                                   << QString::fromUtf8("ERRO|Conta bloqueada & suspensa <já>");
        QTest::newRow("caixa diferente") << "ok"
                                         << "ok";
        QTest::newRow("vazia") << ""
                               << "";
        // The "FALHA:" prefix makes PHP send a SOAP fault. The client raises it as ErroServico,
        // and chamar turns it into "ERRO:" followed by its text.
        QTest::newRow("falha SOAP") << QString::fromUtf8("FALHA:Banco indisponível")
                                    << QString::fromUtf8("ERRO:Banco indisponível");
    }
    void respostas()
    {
        QFETCH(QString, resposta);
        QFETCH(QString, esperado);
        php->definirRespostas({{"*", resposta}});
        QCOMPARE(chamar(php->endpoint(), "x|y|CONSULTA"), esperado);
        php->definirRespostas({{"*", "OK"}});
    }

    void textoDaResposta()
    {
        // Only the first '|' and what comes before it are removed, so later bars stay. Text with
        // no '|' comes back whole.
        QCOMPARE(TextoDaResposta("E1|Conta | bloqueada"), QString("Conta | bloqueada"));
        QCOMPARE(TextoDaResposta("Sem codigo"), QString("Sem codigo"));
        QCOMPARE(TextoDaResposta("E1|"), QString(""));
    }

    void porWsdl()
    {
        const QString wsdl = EnderecoWsdlUsuario(php->endpoint());
        // The WSDL address keeps the endpoint's port and uses a fixed path.
        QVERIFY(wsdl.endsWith(":" + QString::number(QUrl(php->endpoint()).port())
                              + "/vorazuru/multi/plandora/serviceUsuario.wsdl"));
        QCOMPARE(ObterServicoUsuario(true, wsdl)->getUser("via wsdl"), QString("OK"));
        QCOMPARE(php->textosRecebidos().last(), QString("via wsdl"));
    }

    void servicoFora()
    {
        // PortaSemServico supplies a port with no listener, so the connection is refused, and the
        // message must name the address.
        const QString endereco =
            QStringLiteral("http://127.0.0.1:%1/vorazuru/multi/plandora/serverUsuario.php").arg(PortaSemServico());
        const QString erro = chamar(endereco, "x");
        QVERIFY2(
            erro.startsWith(QString::fromUtf8("ERRO:Não foi possível conectar ao serviço de usuários em ") + endereco),
            qPrintable(erro));
        QVERIFY(chamar("ftp://127.0.0.1/x", "x").contains(QString::fromUtf8("Endereço inválido")));
        // The same server with another script name answers HTTP 404, and the message must include
        // the status.
        const QString outro = QString(php->endpoint()).replace("serverUsuario", "outro");
        QCOMPARE(chamar(outro, "x"),
                 QString::fromUtf8("ERRO:O serviço de usuários em %1 respondeu com o erro HTTP 404.").arg(outro));
    }

    void tempoEsgotado()
    {
        // A timeout of 1 second is set, and PHP is told to wait 4 seconds before answering.
        qputenv("PLANDORA_TIMEOUT", "1");
        php->definirRespostas({{"*", "ESPERA:4"}});
        QElapsedTimer relogio;
        relogio.start();
        const QString erro = chamar(php->endpoint(), "x");
        const qint64 decorrido = relogio.elapsed();
        // The variable and the responses are restored before the comparisons, so a failed
        // comparison cannot carry the short timeout or the delay into later tests.
        qunsetenv("PLANDORA_TIMEOUT");
        php->definirRespostas({{"*", "OK"}});
        QCOMPARE(
            erro,
            QString::fromUtf8("ERRO:O serviço de usuários em %1 não respondeu em 1 segundos.").arg(php->endpoint()));
        // Less than 3.5 seconds shows the client gave up near its 1-second limit and did not wait
        // for the 4-second reply.
        QVERIFY2(decorrido < 3500, qPrintable(QString::number(decorrido)));
    }

    // Answers no PHP would send, read as the client must.
    void leituraDeRespostas_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        const QByteArray env = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">";
        // Any prefix works, the Header is ignored, and the reply element's name does not matter.
        // Entities are decoded, so &#13; becomes "\r".
        QTest::newRow("elemento com outro nome")
            << env
                   + "<e:Header><x/></e:Header><e:Body><r:getUserResponse xmlns:r=\"u\">"
                     "<resultado>OK &amp; &#13;fim</resultado></r:getUserResponse></e:Body></e:Envelope>"
            << int(RespostaSoap::Tipo::Valor) << "OK & \rfim";
        // A reply with no return element is still a value, with empty text.
        QTest::newRow("sem elemento de retorno")
            << env + "<e:Body><r xmlns=\"u\"/></e:Body></e:Envelope>" << int(RespostaSoap::Tipo::Valor) << "";
        // A Fault yields Falha with the text of faultstring.
        QTest::newRow("falha")
            << env
                   + "<e:Body><e:Fault><faultcode>e:Server</faultcode><faultstring>Caiu</faultstring>"
                     "</e:Fault></e:Body></e:Envelope>"
            << int(RespostaSoap::Tipo::Falha) << "Caiu";
        QTest::newRow("html") << QByteArray("<html><body>502</body></html>") << int(RespostaSoap::Tipo::Invalida) << "";
        QTest::newRow("truncada") << env + "<e:Body><r><v>OK</v>" << int(RespostaSoap::Tipo::Invalida) << "";
        // Even when well-formed, a document with a DTD is read as Invalida, and its entity is
        // never expanded.
        QTest::newRow("com DTD") << "<!DOCTYPE e [<!ENTITY a \"aaaa\">]>" + env
                                        + "<e:Body><r><v>&a;</v></r></e:Body></e:Envelope>"
                                 << int(RespostaSoap::Tipo::Invalida) << "";
    }
    void leituraDeRespostas()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        const RespostaSoap r = LerRespostaSoap(corpo);
        QCOMPARE(int(r.tipo), tipo);
        QCOMPARE(r.texto, texto);
    }

    void caractereQueXmlNaoLeva()
    {
        // U+0001 and an unpaired high surrogate cannot appear in XML text, so the envelope is
        // refused before anything is sent.
        QVERIFY_THROWS_EXCEPTION(ErroServico, MontarEnvelopeGetUser("u", QString("a") + QChar(0x1) + "b"));
        QVERIFY_THROWS_EXCEPTION(ErroServico, MontarEnvelopeGetUser("u", QString(QChar(0xD800))));
    }
};

// This gives the tests a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TesteServicoUsuario)
#include "teste_servico_usuario.moc"
