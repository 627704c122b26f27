#pragma once
// A request as the handlers see it, once the HTTP layer has parsed it, checked who asks
// and stored its body; and the answer they give back.

#include "servidor/armazem.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryFile>
#include <memory>

struct PedidoHttp {
    QByteArray metodo;
    QByteArray caminho;                      // percent-decoded, without the query string
    QList<QPair<QString, QString>> consulta; // the query string's parameters, decoded
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QString origem;  // the client's address
    Usuario usuario; // who asks, on a port that requires an account
    QByteArray corpo; // the body, when the route keeps it in memory
    std::shared_ptr<QTemporaryFile> arquivoCorpo; // the body, when the route stores it on disk

    // The first header of that name (any case); empty when absent.
    QByteArray cabecalho(const char *nome) const;
    // Every header of that name, in the order they came.
    QList<QByteArray> todosOsCabecalhos(const char *nome) const;
    bool temParametro(const char *nome) const;
    QString parametro(const char *nome) const;
};

struct RespostaHttp {
    RespostaHttp() = default;
    RespostaHttp(int status_, QByteArray tipo_, QByteArray corpo_)
        : status(status_), tipo(std::move(tipo_)), corpo(std::move(corpo_))
    {
    }
    void acrescentarCabecalho(const QByteArray &nome, const QByteArray &valor) { cabecalhos.append({nome, valor}); }

    int status = 200;
    QByteArray tipo;  // Content-Type
    QByteArray corpo;
    std::shared_ptr<QFile> arquivo; // when set, the answer's body: the whole file, read from disk
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    bool fechar = false; // the connection closes after the answer
};
