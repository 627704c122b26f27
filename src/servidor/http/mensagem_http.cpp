#include "servidor/http/mensagem_http.h"

QByteArray PedidoHttp::cabecalho(const char *nome) const
{
    for (const auto &[chave, valor] : cabecalhos)
        if (qstricmp(chave.constData(), nome) == 0)
            return valor;
    return {};
}

QList<QByteArray> PedidoHttp::todosOsCabecalhos(const char *nome) const
{
    QList<QByteArray> valores;
    for (const auto &[chave, valor] : cabecalhos)
        if (qstricmp(chave.constData(), nome) == 0)
            valores.append(valor);
    return valores;
}

bool PedidoHttp::temParametro(const char *nome) const
{
    for (const auto &par : consulta)
        if (par.first == QLatin1String(nome))
            return true;
    return false;
}

QString PedidoHttp::parametro(const char *nome) const
{
    for (const auto &[chave, valor] : consulta)
        if (chave == QLatin1String(nome))
            return valor;
    return {};
}
