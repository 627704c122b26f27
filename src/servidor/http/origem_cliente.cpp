/*
 * Decides which address a request is counted under: the socket peer, or, when that peer is a
 * trusted proxy, an address from X-Forwarded-For. ProxiesConfiaveis holds the parsed networks, and
 * each comparison and printout first turns an IPv4-mapped IPv6 address into plain IPv4.
 */
#include "servidor/http/origem_cliente.h"

namespace {

QHostAddress semMapeamento(const QHostAddress &a)
{
    bool ok = false;
    const quint32 v4 = a.protocol() == QAbstractSocket::IPv6Protocol ? a.toIPv4Address(&ok) : 0;
    return ok ? QHostAddress(v4) : a;
}

} // namespace

bool ProxiesConfiaveis::ler(const QString &lista, QString &erro)
{
    redes_.clear();
    for (const QString &item : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString texto = item.trimmed();
        QPair<QHostAddress, int> rede = QHostAddress::parseSubnet(texto);
        if (rede.first.isNull()) {
            erro = QStringLiteral("Proxy confiável inválido: %1 (use um endereço IP ou uma rede, como 10.0.0.0/8).")
                       .arg(texto);
            // Any bad item empties the whole list, so a failed read trusts no proxy.
            redes_.clear();
            return false;
        }
        redes_.append(rede);
    }
    return true;
}

bool ProxiesConfiaveis::contem(const QHostAddress &endereco) const
{
    const QHostAddress a = semMapeamento(endereco);
    for (const auto &[rede, prefixo] : redes_)
        if (a.isInSubnet(rede, prefixo))
            return true;
    return false;
}

QString TextoDoEndereco(QHostAddress endereco) { return semMapeamento(endereco).toString(); }

QString OrigemDoCliente(const QHostAddress &par, const QList<QByteArray> &encaminhadoPara,
                        const ProxiesConfiaveis &confiaveis)
{
    QHostAddress origem = par;
    if (!confiaveis.contem(par))
        return TextoDoEndereco(origem);
    QList<QByteArray> itens;
    for (const QByteArray &valor : encaminhadoPara)
        itens += valor.split(',');
    for (auto i = itens.crbegin(); i != itens.crend(); ++i) {
        const QHostAddress anterior(QString::fromLatin1(i->trimmed()));
        if (anterior.isNull())
            break;
        origem = anterior;
        if (!confiaveis.contem(anterior))
            break;
    }
    return TextoDoEndereco(origem);
}
