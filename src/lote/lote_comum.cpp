#include "lote/lote_comum.h"

#include <cstdio>

int usoErrado(const QString &motivo)
{
    std::fprintf(stderr, "plandora-lote: %s\n%s", motivo.toUtf8().constData(), usoLote());
    return 2;
}

void escreverErro(const QString &mensagem)
{
    const QByteArray texto = mensagem.toUtf8();
    std::fwrite(texto.constData(), 1, std::size_t(texto.size()), stderr);
    std::fputc('\n', stderr);
}

int falhaAoEscrever()
{
    escreverErro(QStringLiteral("Não foi possível escrever a saída."));
    return 1;
}

bool escreverSaida(const QByteArray &texto)
{
    if (std::fwrite(texto.constData(), 1, std::size_t(texto.size()), stdout) == std::size_t(texto.size())
        && std::fflush(stdout) == 0)
        return true;
    falhaAoEscrever();
    return false;
}

bool LerArgumentos(const QStringList &argumentos, const QStringList &opcoesComValor, const QStringList &marcas,
                   ArgumentosLidos &lidos, QString &motivo)
{
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos[i];
        if (opcoesComValor.contains(a)) {
            if (++i >= argumentos.size()) {
                motivo = a + QStringLiteral(" precisa de um valor");
                return false;
            }
            lidos.valores.insert(a, argumentos[i]);
        } else if (marcas.contains(a)) {
            lidos.marcas << a;
        } else if ((a.startsWith(QLatin1Char('-')) && a.size() > 1) || !lidos.arquivo.isEmpty()) {
            motivo = QStringLiteral("argumento inesperado: ") + a;
            return false;
        } else {
            lidos.arquivo = a;
        }
    }
    if (lidos.arquivo.isEmpty()) {
        motivo = QStringLiteral("falta o ARQUIVO");
        return false;
    }
    return true;
}
