#pragma once
// A real plandora-servidor for the client tests: its own data folder, free loopback ports,
// started on construction and stopped (by its own pid) on destruction.
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <set>

class ServidorReal {
public:
    ServidorReal()
    {
        portaUsuario_ = portaLivre();
        portaDados_ = portaLivre();
        portaEventos_ = portaLivre();
        urlDados = QStringLiteral("http://127.0.0.1:%1").arg(portaDados_);
        urlEventos = QStringLiteral("http://127.0.0.1:%1").arg(portaEventos_);
        iniciar();
    }
    ~ServidorReal() { parar(); }

    void iniciar()
    {
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QStringLiteral(PLANDORA_SERVIDOR),
                        {"--dados", pasta_.path(), "--porta-usuario", QString::number(portaUsuario_), "--porta-dados",
                         QString::number(portaDados_), "--porta-eventos", QString::number(portaEventos_)});
        QVERIFY2(processo_.waitForStarted(10000), "plandora-servidor não iniciou");
        for (int i = 0; i < 300; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), quint16(portaDados_));
            if (s.waitForConnected(100))
                return;
            QTest::qWait(20);
        }
        QFAIL("plandora-servidor não abriu a porta de dados");
    }

    void parar()
    {
        if (processo_.state() == QProcess::NotRunning)
            return;
        processo_.terminate();
        if (!processo_.waitForFinished(10000))
            processo_.kill();
        processo_.waitForFinished(5000);
    }

    QString urlDados, urlEventos;

private:
    // Never a port handed out before in this process: the server refuses to start when two
    // of its services are given one port, and a port can come back from the system twice.
    static int portaLivre()
    {
        static std::set<int> dadas;
        for (;;) {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            if (dadas.insert(s.serverPort()).second)
                return s.serverPort();
        }
    }
    QTemporaryDir pasta_;
    QProcess processo_;
    int portaUsuario_ = 0, portaDados_ = 0, portaEventos_ = 0;
};
