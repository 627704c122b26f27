// The sign-in service's SOAP envelope read from made-up bytes.
#include "servidor/soap.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    LerChamadaGetUser(QByteArray::fromRawData(reinterpret_cast<const char *>(dados), qsizetype(tamanho)));
    return 0;
}
