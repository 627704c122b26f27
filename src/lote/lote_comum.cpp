#include "lote_comum.h"

#include <cstdio>

int usoErrado(const char *motivo)
{
    std::fprintf(stderr, "plandora-lote: %s\n%s", motivo, usoLote());
    return 2;
}

void escreverErro(const QString &mensagem)
{
    const QByteArray texto = mensagem.toUtf8();
    std::fwrite(texto.constData(), 1, std::size_t(texto.size()), stderr);
    std::fputc('\n', stderr);
}

bool escreverSaida(const QByteArray &texto)
{
    return std::fwrite(texto.constData(), 1, std::size_t(texto.size()), stdout) == std::size_t(texto.size())
           && std::fflush(stdout) == 0;
}
