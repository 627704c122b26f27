// The grid text of layouts and templates read from made-up bytes.
#include "layout/tabela_mapeamento.h"
#include "templates/texto_grade.h"

#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    TabelaMapeamento tabela;
    try {
        LerTextoGrade(QString::fromUtf8(reinterpret_cast<const char *>(dados), qsizetype(tamanho)), tabela);
    } catch (const std::exception &) {
        // a refusal
    }
    return 0;
}
