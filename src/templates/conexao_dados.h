#pragma once
// The connection to the data server: JSON requests over HTTP as the signed-in account,
// through the program's one blocking HTTP call (user input is held meanwhile, a time-out
// bounds it). Failures are thrown as ErroDados carrying the text to show.

#include "nucleo/erro.h"
#include "servicos/chamada_http.h"

#include <QJsonObject>
#include <QString>

class ErroDados : public ErroPlandora {
public:
    // statusHttp: the status of the server's answer; 0 when none came (network, time-out).
    explicit ErroDados(const QString &mensagem, int statusHttp = 0)
        : ErroPlandora(CodigoErro::Dados, mensagem), statusHttp_(statusHttp)
    {
    }
    int statusHttp() const { return statusHttp_; }
    // The server answered and refused what was asked (4xx): the request's or its data's
    // fault, not the server's or the network's.
    bool recusaDoPedido() const { return statusHttp_ >= 400 && statusHttp_ < 500; }

private:
    int statusHttp_ = 0;
};

class ConexaoDados {
public:
    // From PLANDORA_DADOS_URL and PLANDORA_TIMEOUT; the account (ContaServidorAtual) is
    // asked at each request.
    ConexaoDados();
    ConexaoDados(QString url, int segundos);

    QString url() const { return url_; }

    // POSTs corpo to the pooler's operation ("consulta", "aplicar") and returns the answer
    // of a success; throws ErroDados with the server's text or a connection failure.
    QJsonObject pedir(const QString &operacao, const QJsonObject &corpo) const;

    // The same for any path of the server (it starts with '/'); descricao names the
    // service in the error texts, limite bounds the answer's size in bytes.
    QJsonObject pedirEm(const QString &caminho, const QJsonObject &corpo, const QString &descricao,
                        qint64 limite) const;
    // The same with the body and the answer's handling as pedido has them (its address,
    // credentials and time-out are filled in here). A 200 answer taken by pedido.destino
    // gives an empty object.
    QJsonObject pedirEm(const QString &caminho, PedidoHttp pedido, const QString &descricao) const;

private:
    QString url_;
    int milissegundos_ = 30000;
};
