// plandora-lote grade: the input grid of a file, as JSON Lines.

#include "lote/carga_entrada.h"
#include "entrada/leitura_texto.h"
#include "grade/grid_dados.h"
#include "lote/arquivo_mapeado.h"
#include "lote/lote_comum.h"
#include "lote/saida_json_linhas.h"
#include "nucleo/erro.h"

namespace {

// Delimited text already in UTF-8 (or plain ASCII) goes from the mapped file to the output
// without the grid; anything the load would decode or refuse takes the grid's way.
std::optional<int> gradeDoTextoMapeado(const QString &arquivo, FormatoEntrada formato)
{
    if (formato != FormatoEntrada::Texto)
        return std::nullopt;
    const ArquivoMapeado mapeado(arquivo);
    const std::optional<std::size_t> inicio =
        mapeado.bytes().empty() ? std::nullopt : InicioDoTextoSemDecodificar(mapeado.bytes());
    if (!inicio)
        return std::nullopt;
    std::optional<bool> escrito;
    const QString falha =
        FalhaDoPasso([&] { escrito = EscreverTextoComoJsonLinhas(mapeado.bytes().substr(*inicio), stdout); });
    if (!falha.isNull()) {
        escreverErroArquivo(NomeDaEntrada(arquivo), falha);
        return 1;
    }
    if (!escrito)
        return std::nullopt;
    return *escrito ? 0 : falhaAoEscrever();
}

} // namespace

int comandoGrade(const QStringList &argumentos)
{
    return ComandoSobreEntrada(
        argumentos,
        [](const GridDados &grade, FormatoEntrada) {
            return EscreverJsonLinhas(grade, stdout) ? 0 : falhaAoEscrever();
        },
        gradeDoTextoMapeado);
}
