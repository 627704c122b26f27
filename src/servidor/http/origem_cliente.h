#pragma once
// Who a request comes from. Behind a load balancer every connection comes from the
// balancer's address; a balancer this server trusts names the client in X-Forwarded-For.
// A header from any other peer is ignored: a client can write whatever it likes there.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// Addresses and networks ("10.0.0.0/8", "::1") of the proxies whose X-Forwarded-For counts.
class ProxiesConfiaveis {
public:
    // Reads a comma-separated list; false, with the item that is no address in erro, when wrong.
    bool ler(const QString &lista, QString &erro);
    bool vazia() const { return redes_.isEmpty(); }
    bool contem(const QHostAddress &endereco) const;

private:
    QList<QPair<QHostAddress, int>> redes_;
};

// The client's address as text, IPv4 written as such even when it came mapped into IPv6.
QString TextoDoEndereco(QHostAddress endereco);

// The address the limits count for a request from par: par itself, unless par is a trusted
// proxy; then the nearest address of X-Forwarded-For (the values of every such header, in
// order) that is not itself a trusted proxy. Walking from the right stops at the first item
// that is no address, and takes the last trusted hop seen.
QString OrigemDoCliente(const QHostAddress &par, const QList<QByteArray> &encaminhadoPara,
                        const ProxiesConfiaveis &confiaveis);
