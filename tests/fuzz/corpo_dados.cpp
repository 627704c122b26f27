// The data service's JSON bodies (a query, a batch of template changes) read from made-up
// bytes, on a real store in a temporary folder.
#include "servidor/armazem.h"
#include "servidor/servico_dados.h"

#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static QTemporaryDir pasta;
    static Armazem armazem(pasta.path(), {});
    static ServicoDados servico(armazem);
    const QByteArray corpo(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    const Usuario usuario{QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("fuzz@plandora.test")};
    servico.aplicar(corpo, usuario);
    servico.consulta(corpo, usuario);
    return 0;
}
