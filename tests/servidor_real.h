#pragma once
// A real plandora-servidor for the client tests: its own data folder, free loopback ports,
// started on construction and stopped (by its own pid) on destruction. It starts with one
// active account, which this process signs in as (the harness's one way to an account).
#include "servicos/biblioteca.h"
#include "servicos/mensagens_usuario.h"
#include "servicos/servico_usuario.h"
#include "servicos/sessao_servidor.h"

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
        // A free port can be taken by another test between its choice and the server's
        // start, and the server then refuses it and ends: it starts again on other ports.
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            portaUsuario_ = portaLivre();
            portaDados_ = portaLivre();
            portaEventos_ = portaLivre();
            urlDados = QStringLiteral("http://127.0.0.1:%1").arg(portaDados_);
            urlEventos = QStringLiteral("http://127.0.0.1:%1").arg(portaEventos_);
            if (abrir()) {
                criarConta(kEmail, kSenha);
                entrar(kEmail, kSenha);
                return;
            }
        }
        QFAIL("plandora-servidor não abriu a porta de dados");
    }

    static inline const QString kEmail = QStringLiteral("teste@plandora.test");
    static inline const QString kSenha = QStringLiteral("senha de teste");

    // A new active account: signed up through the user service, activated by the
    // operator's command.
    void criarConta(const QString &email, const QString &senha)
    {
        const QString endpoint = QStringLiteral("http://127.0.0.1:%1/vorazuru/multi/plandora/serverUsuario.php")
                                     .arg(portaUsuario_);
        QCOMPARE(ObterServicoUsuario(false, endpoint)->getUser(MensagemUsuario(OperacaoUsuario::Cadastro, email, senha)),
                 QStringLiteral("OK"));
        QProcess ativar;
        ativar.start(QStringLiteral(PLANDORA_SERVIDOR), {"--dados", pasta_.path(), "ativar", email});
        QVERIFY(ativar.waitForFinished(30000));
        QCOMPARE(ativar.exitCode(), 0);
    }
    // This process's clients sign in as that account from now on.
    static void entrar(const QString &email, const QString &senha) { DefinirContaServidor({email, GerarMD5(senha)}); }
    // The environment that signs plandora-lote in as the harness's account.
    static QStringList ambienteConta() { return {"PLANDORA_EMAIL=" + kEmail, "PLANDORA_SENHA=" + kSenha}; }
    QString pasta() const { return pasta_.path(); }
    ~ServidorReal() { parar(); }

    // Starts it again on the same ports.
    void iniciar() { QVERIFY2(abrir(), "plandora-servidor não abriu a porta de dados"); }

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
    // Whether the server started and opened its data port (it is stopped if not).
    bool abrir()
    {
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QStringLiteral(PLANDORA_SERVIDOR),
                        {"--dados", pasta_.path(), "--porta-usuario", QString::number(portaUsuario_), "--porta-dados",
                         QString::number(portaDados_), "--porta-eventos", QString::number(portaEventos_), "--porta-web",
                         QString::number(portaLivre())});
        if (!processo_.waitForStarted(10000))
            return false;
        for (int i = 0; i < 300 && processo_.state() != QProcess::NotRunning; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), quint16(portaDados_));
            if (s.waitForConnected(100))
                return true;
            QTest::qWait(20);
        }
        parar();
        return false;
    }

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
