#pragma once
// PHP's SoapServer as the user service of a test: "php -S" on a free loopback port with
// tests/servicos/servico_usuario_php.php, started and stopped by this object. It records
// every text it receives and answers from a table that the test sets.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

class ServidorSoapPhp {
public:
    // respostas: text received → reply; "*" for any other text.
    explicit ServidorSoapPhp(const QJsonObject &respostas = {{"*", "OK"}})
    {
        definirRespostas(respostas);
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        porta_ = livre.serverPort();
        livre.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("REGISTRO", pasta_.filePath("registro.jsonl"));
        env.insert("RESPOSTAS", pasta_.filePath("respostas.json"));
        env.insert("PHP_CLI_SERVER_WORKERS", "3"); // a slow answer does not hold up the next call
        php_.setProcessEnvironment(env);
        php_.setStandardOutputFile(QProcess::nullDevice());
        php_.setStandardErrorFile(QProcess::nullDevice());
        // Its workers are forked children: a group of their own lets the test stop them all.
        php_.setChildProcessModifier([] { ::setpgid(0, 0); });
        php_.start("php", {"-S", QStringLiteral("127.0.0.1:%1").arg(porta_),
                           QStringLiteral(TESTES_DIR "/servicos/servico_usuario_php.php")});
        // Ready once it accepts connections; bounded.
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 15000 && php_.state() != QProcess::NotRunning) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, porta_);
            if (s.waitForConnected(200)) {
                pronto_ = true;
                break;
            }
            QThread::msleep(50);
        }
    }
    ~ServidorSoapPhp()
    {
        if (php_.processId() > 0)
            ::kill(-pid_t(php_.processId()), SIGKILL); // the group led by its process id
        php_.waitForFinished(5000);
    }

    bool pronto() const { return pronto_; }
    QString endpoint() const
    {
        return QStringLiteral("http://127.0.0.1:%1/vorazuru/multi/plandora/serverUsuario.php").arg(porta_);
    }
    void definirRespostas(const QJsonObject &respostas)
    {
        QFile f(pasta_.filePath("respostas.json"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(respostas).toJson());
    }
    // Every call received so far: dados, acao (SOAPAction), tipo (Content-Type), corpo.
    QList<QJsonObject> recebidos() const
    {
        QList<QJsonObject> lista;
        QFile f(pasta_.filePath("registro.jsonl"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &linha : f.readAll().split('\n'))
                if (!linha.isEmpty())
                    lista << QJsonDocument::fromJson(linha).object();
        return lista;
    }
    QStringList textosRecebidos() const
    {
        QStringList textos;
        for (const QJsonObject &o : recebidos())
            textos << o.value("dados").toString();
        return textos;
    }

private:
    QTemporaryDir pasta_;
    QProcess php_;
    quint16 porta_ = 0;
    bool pronto_ = false;
};

// A loopback port where nothing listens.
inline quint16 PortaSemServico()
{
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost, 0);
    return livre.serverPort();
}
