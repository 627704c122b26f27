/*
 * Runs a grid's records through a mapping plan in blocks of 16384 records, building each block's
 * lines on workers and handing them on in block order, either to receivers (with each line's cells
 * for an output grid) or straight to a device. Block 0 opens with the line of names when the
 * parameters ask for it. A value that fails its mask abandons the block run, and the grid is then
 * walked again from its first record through relatarFalhaPorColuna.
 */
#include "processamento/geracao_plano.h"

#include "processamento/gravacao_paralela.h"
#include "processamento/texto_saida.h"

#include <algorithm>

namespace {

constexpr int kRegistrosPorBloco = 16384;

int blocosDe(const EntradaPlano &entrada)
{
    const int registros = std::max(0, entrada.grade.rowCount() - PrimeiroRegistroDaGrade(entrada.semCabecalho));
    // Rounded up, and never below one so that block 0 still runs for the line of names: 40000
    // records make 3 blocks of 16384, 16384 and 7232, and no records make 1.
    return std::max(1, (registros + kRegistrosPorBloco - 1) / kRegistrosPorBloco);
}

// The records of block b through the plan to receptor, after the line of names in block 0.
void percorrerBloco(const ParametrosSaida &parametros, const EntradaPlano &entrada, int b,
                    const std::function<void(const std::vector<std::string_view> &celulas, bool nomes)> &receptor)
{
    if (b == 0 && EscreveLinhaDeNomes(parametros)) {
        const std::vector<std::string> &nomes = entrada.plano.nomesSaida();
        receptor(std::vector<std::string_view>(nomes.begin(), nomes.end()), true);
    }
    const int de = PrimeiroRegistroDaGrade(entrada.semCabecalho) + b * kRegistrosPorBloco;
    CelulasPlano celulas;
    PercorrerGrade(entrada.grade, de, de + kRegistrosPorBloco, [&](const std::vector<std::string_view> &campos) {
        entrada.plano.aplicar(campos, celulas);
        receptor(celulas.celulas, false);
    });
}

// Runs gerar; a value that fails its mask is reported as the column-by-column run meets it.
template <typename Gerar>
auto comFalhaPorColuna(const EntradaPlano &entrada, Gerar &&gerar)
{
    try {
        return gerar();
    } catch (const ErroFormatacao &) {
        entrada.plano.relatarFalhaPorColuna([&entrada](const ReceptorRegistro &receptor) {
            // This walk covers every record, whichever block raised the error.
            PercorrerGrade(entrada.grade, PrimeiroRegistroDaGrade(entrada.semCabecalho), entrada.grade.rowCount(),
                           receptor);
        });
    }
}

} // namespace

bool GerarSaidaDoPlano(const ParametrosSaida &parametros, const TabelaMapeamento &config, const EntradaPlano &entrada,
                       const ReceptorLinha &receptorLinha, const ReceptorCelulasDaLinha &receptorCelulas,
                       const std::function<void(int)> &progresso, const std::function<bool()> &parada)
{
    const MontadorLinha montador(parametros, config);
    // A montador that makes nothing gives no lines, and the run counts as complete.
    if (!montador.geraAlgo())
        return true;
    const int blocos = blocosDe(entrada);
    // The cells of each block, made beside its lines by the same worker; a block's slot is
    // emptied once handed on.
    struct CelulasDoBloco {
        std::string bytes;
        std::vector<std::size_t> fins;
        std::vector<std::size_t> porLinha; // how many cells each line has
    };
    // Slots exist only when cells are wanted; the producer for block b fills only slot b.
    std::vector<CelulasDoBloco> celulasDosBlocos(receptorCelulas ? std::size_t(blocos) : 0);
    int proximo = 0;
    bool interrompida = false;
    comFalhaPorColuna(entrada, [&] {
        ConsumirBlocosEmOrdem(
            blocos,
            [&](int b, BlocoTexto &bloco) {
                std::string linha;
                CelulasDoBloco *celulas = receptorCelulas ? &celulasDosBlocos[std::size_t(b)] : nullptr;
                percorrerBloco(parametros, entrada, b, [&](const std::vector<std::string_view> &valores, bool nomes) {
                    montador.montar(valores, nomes, linha);
                    // linha holds the one record montar just built; fins keeps where each line
                    // ends in bloco.bytes.
                    bloco.bytes += linha;
                    bloco.fins.push_back(bloco.bytes.size());
                    if (celulas) {
                        montador.celulasDaGrade(valores, nomes, celulas->bytes, celulas->fins);
                        celulas->porLinha.push_back(valores.size());
                    }
                });
            },
            [&](const BlocoTexto &bloco) {
                // The stop request is checked before each block is handed on, so the receivers
                // only ever get whole blocks.
                if (parada && parada()) {
                    interrompida = true;
                    return false;
                }
                // Blocks arrive here in order, so proximo is the index of the block being handed
                // on.
                CelulasDoBloco *celulas = receptorCelulas ? &celulasDosBlocos[std::size_t(proximo)] : nullptr;
                ++proximo;
                std::size_t inicio = 0, celula = 0;
                for (std::size_t l = 0; l < bloco.fins.size(); ++l) {
                    receptorLinha(std::string_view(bloco.bytes).substr(inicio, bloco.fins[l] - inicio));
                    inicio = bloco.fins[l];
                    if (celulas) {
                        const std::size_t quantas = celulas->porLinha[l];
                        receptorCelulas({celulas->bytes, celula > 0 ? celulas->fins[celula - 1] : 0,
                                         celulas->fins.data() + celula, quantas});
                        celula += quantas;
                    }
                }
                if (celulas)
                    *celulas = {};
                return true;
            },
            progresso);
    });
    return !interrompida;
}

DesfechoGravacao GravarLinhasDoPlano(const ParametrosSaida &parametros, const TabelaMapeamento &config,
                                     const EntradaPlano &entrada, QIODevice &destino, bool utf8,
                                     const std::function<void(int porMil)> &progresso)
{
    const MontadorLinha montador(parametros, config);
    if (!montador.geraAlgo())
        return DesfechoGravacao::Gravada;
    // The byte-order mark is written once, before any block.
    if (utf8 && destino.write("\xEF\xBB\xBF", 3) != 3)
        return DesfechoGravacao::FalhaDeEscrita;
    const CodificadorAnsi codificador;
    return comFalhaPorColuna(entrada, [&] {
        return GravarBlocosEmOrdem(
            blocosDe(entrada),
            [&](int b, BlocoTexto &bloco) {
                std::string linha;
                percorrerBloco(parametros, entrada, b, [&](const std::vector<std::string_view> &celulas, bool nomes) {
                    // Once a line of the block fails to fit the code page, the block's remaining
                    // records are not appended, and its foraDaPagina flag is set.
                    if (!bloco.foraDaPagina
                        && !montador.acrescentarAoArquivo(celulas, nomes, utf8, codificador, bloco.bytes, linha))
                        bloco.foraDaPagina = true;
                });
            },
            destino, progresso);
    });
}
