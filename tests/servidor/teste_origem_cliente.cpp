// Whose address the limits count: the peer, or behind a trusted proxy the nearest address of
// X-Forwarded-For that is not itself trusted.
#include "servidor/http/origem_cliente.h"

#include <QtTest>

// Tests OrigemDoCliente row by row: each row loads a trusted-proxy list with
// ProxiesConfiaveis::ler, then compares the address returned for a peer and its X-Forwarded-For
// header values with the expected one. The header counts only when the peer itself is on a
// non-empty trusted list. The rows then expect the combined header items to be walked from the
// right, skipping trusted hops. The walk stops at an item that is not a bare address, and
// IPv4-mapped IPv6 comes back in IPv4 form. A second test checks that a bad list is refused with a
// message and left empty.
class TesteOrigemCliente : public QObject {
    Q_OBJECT

private slots:
    void origem_data()
    {
        QTest::addColumn<QString>("confiaveis");
        QTest::addColumn<QString>("par");
        QTest::addColumn<QList<QByteArray>>("encaminhado");
        QTest::addColumn<QString>("esperada");
        const QString proxy = QStringLiteral("127.0.0.1,::1,10.0.0.0/8");
        QTest::newRow("sem proxies confiáveis, o cabeçalho não conta")
            << QString() << "127.0.0.1" << QList<QByteArray>{"192.0.2.1"} << "127.0.0.1";
        QTest::newRow("par não confiável forja o cabeçalho")
            << proxy << "192.0.2.9" << QList<QByteArray>{"192.0.2.1"} << "192.0.2.9";
        QTest::newRow("proxy confiável sem cabeçalho") << proxy << "127.0.0.1" << QList<QByteArray>{} << "127.0.0.1";
        QTest::newRow("proxy confiável") << proxy << "127.0.0.1" << QList<QByteArray>{"192.0.2.1"} << "192.0.2.1";
        QTest::newRow("o cliente escreveu antes do que o proxy viu")
            << proxy << "127.0.0.1" << QList<QByteArray>{"198.51.100.7, 192.0.2.1"} << "192.0.2.1";
        QTest::newRow("cadeia de proxies confiáveis, em cabeçalhos separados")
            << proxy << "::1" << QList<QByteArray>{"198.51.100.7", "192.0.2.1, 10.1.2.3"} << "192.0.2.1";
        QTest::newRow("IPv4 mapeado em IPv6") << proxy << "::ffff:127.0.0.1"
                                              << QList<QByteArray>{"::ffff:192.0.2.1"} << "192.0.2.1";
        QTest::newRow("IPv6") << proxy << "::1" << QList<QByteArray>{" 2001:db8::5 "} << "2001:db8::5";
        QTest::newRow("item que não é endereço: vale o último salto confiável")
            << proxy << "127.0.0.1" << QList<QByteArray>{"192.0.2.1, lixo, 10.0.0.5"} << "10.0.0.5";
        QTest::newRow("item com porta não é endereço")
            << proxy << "127.0.0.1" << QList<QByteArray>{"192.0.2.1:5555"} << "127.0.0.1";
        // With no untrusted item, the walk ends at the leftmost one.
        QTest::newRow("todos confiáveis") << proxy << "127.0.0.1" << QList<QByteArray>{"10.0.0.7, 10.0.0.8"}
                                          << "10.0.0.7";
    }
    void origem()
    {
        QFETCH(QString, confiaveis);
        QFETCH(QString, par);
        QFETCH(QList<QByteArray>, encaminhado);
        QFETCH(QString, esperada);
        ProxiesConfiaveis lista;
        QString erro;
        // The first row passes an empty string, which must load as an empty list without error.
        QVERIFY(lista.ler(confiaveis, erro));
        QCOMPARE(OrigemDoCliente(QHostAddress(par), encaminhado, lista), esperada);
    }

    void listaInvalida()
    {
        // One item is not an address; the other has a prefix longer than the 32 bits of IPv4.
        for (const QString &texto : {QStringLiteral("127.0.0.1,maquina"), QStringLiteral("10.0.0.0/33")}) {
            ProxiesConfiaveis lista;
            QString erro;
            QVERIFY(!lista.ler(texto, erro));
            QVERIFY2(erro.startsWith(QStringLiteral("Proxy confiável inválido")), qPrintable(erro));
            QVERIFY(lista.vazia());
        }
    }
};

QTEST_GUILESS_MAIN(TesteOrigemCliente)
#include "teste_origem_cliente.moc"
