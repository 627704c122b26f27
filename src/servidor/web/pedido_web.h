#pragma once
// One request of the web page and its answer, as plain values: the HTTP library fills a
// PedidoWeb and sends a RespostaWeb, and nothing else of it reaches the page's logic.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

struct PedidoWeb {
    QByteArray metodo;                                // GET, POST…
    QByteArray caminho;                               // the path, without the query string
    QList<QPair<QString, QString>> consulta;          // query parameters, already percent-decoded
    QList<QPair<QByteArray, QByteArray>> cabecalhos;  // as received
    QString origem;                                   // client address
    bool tls = false;
    QByteArray corpo;     // a small body, held in memory
    QString arquivoCorpo; // a large body (an upload), streamed to this file by the HTTP layer

    // The header's value, name compared without regard to case; empty when absent.
    QByteArray cabecalho(const char *nome) const
    {
        for (const auto &[n, v] : cabecalhos)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }
    QString parametro(const char *nome) const
    {
        for (const auto &[n, v] : consulta)
            if (n == QLatin1String(nome))
                return v;
        return {};
    }
};

struct RespostaWeb {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    std::shared_ptr<QFile> arquivo; // when set, the body is this file, sent from disk
    QByteArray tipo = "application/json; charset=utf-8";

    void acrescentar(const QByteArray &nome, const QByteArray &valor) { cabecalhos.append({nome, valor}); }
};

// What the HTTP layer does with a request before it reads any byte of its body.
struct Admissao {
    bool aceita = false;
    qint64 limiteCorpo = 0;     // bytes the body may have
    bool corpoEmArquivo = false; // stream it to a temporary file (PedidoWeb::arquivoCorpo)
    RespostaWeb recusa;          // answered, the body unread, when not aceita
};
