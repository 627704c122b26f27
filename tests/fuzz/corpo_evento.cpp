// An event request's JSON body (its parameters and the file it carries in base64) read
// from made-up bytes, and the parameters an upload checks.
#include "servidor/parametros_evento.h"

#include <QBuffer>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    QByteArray corpo = QByteArray::fromRawData(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    QBuffer entrada(&corpo);
    entrada.open(QIODevice::ReadOnly);
    QByteArray arquivo;
    QBuffer saida(&arquivo);
    saida.open(QIODevice::WriteOnly);
    try {
        const ParametrosEvento p = LerParametrosEvento(entrada, &saida, 64 * 1024);
        if (p.tamanhoArquivo != arquivo.size())
            __builtin_trap(); // the size told is the size written
        for (const char *nome : {"Arquivo", "IdTemplate", "Locale"})
            p.valor(QString::fromLatin1(nome));
    } catch (const std::exception &) {
        // a refusal
    }
    return 0;
}
