/*
 * Converts delimited text to output lines without building a grid. converter reads the first
 * record, builds the plan and the line builder from it, then hands three callbacks to
 * ConsumirBlocosEmSequencia. preparar reads the next block and checks for a stop request; gerar
 * splits and formats one block's records into that block's own buffer; consumir writes the blocks
 * in order, adds up records and line breaks, and reports progress. An ErroFormatacao starts a
 * second reading so the plan can report the failure column by column. A quote that never closes
 * becomes a warning giving its line. ConverterTextoDireto turns a failure on text that is not all
 * UTF-8 into ForaDoUtf8.
 */
#include "processamento/conversao_direta.h"

#include "entrada/classificacao_utf8.h"
#include "entrada/erro_entrada.h"
#include "entrada/texto_delimitado.h"
#include "layout/mascara_formatacao.h"
#include "processamento/divisor_inicial.h"
#include "processamento/plano_mapeamento.h"

#include <cstring>

// The loop starts at row 1; any later row whose Original cell is empty rules out the direct
// conversion.
bool ConversaoDiretaPossivel(const TabelaMapeamento &config)
{
    for (int r = 1; r < config.rowCount(); ++r)
        if (config.celula(ColunaConfig::Original, r).isEmpty())
            return false;
    return true;
}

namespace {

bool naoUtf8(std::string_view parte) { return ClassificarUtf8(parte) == ClasseUtf8::Invalido; }

// Every record of the text from the first (or after it) to receptor, as its fields: the
// run again, one record after another, to tell which failure comes first column by column.
void percorrerRegistros(const FonteTexto &fonte, const OpcoesConversao &opcoes, const ReceptorRegistro &receptor)
{
    // A new reader over the same source repeats the main run's reading, header skip included, so
    // receptor gets the records in the same order.
    LeitorDeRegistros leitor(fonte, opcoes.janela);
    const char delimitador = leitor.delimitador();
    if (!opcoes.semCabecalho)
        leitor.pularPrimeiro();
    DivisorCampos divisor;
    std::string bloco;
    bool registrosSaoLinhas;
    while (leitor.proximoBloco(bloco, registrosSaoLinhas))
        ParaCadaRegistro(bloco, delimitador,
                         [&](std::string_view registro, std::size_t) { receptor(divisor.dividir(registro, delimitador)); });
}

ResultadoConversao converter(const FonteTexto &fonte, const TabelaMapeamento &config, const ParametrosSaida &parametros,
                             QIODevice &destino, const OpcoesConversao &opcoes, const ControleExecucao &controle)
{
    // Only sources read as UTF-8 to verify, or UTF-8 with a mark, are checked; other readings pass
    // through unchecked.
    const bool verificarUtf8 = fonte.leitura() == FonteTexto::Leitura::Utf8AVerificar
                               || fonte.leitura() == FonteTexto::Leitura::Utf8ComMarca;
    ResultadoConversao r;
    LeitorDeRegistros leitor(fonte, opcoes.janela);
    // The first record (the field names) is read before the blocks, which hold the records.
    if (verificarUtf8 && naoUtf8(leitor.primeiroComQuebra())) {
        r.desfecho = DesfechoGravacao::ForaDoUtf8;
        return r;
    }
    const char delimitador = leitor.delimitador();
    DivisorCampos divisorCabecalho;
    const auto &cabecalho = divisorCabecalho.dividir(leitor.primeiroRegistro(), delimitador);
    const PlanoMapeamento plano(cabecalho, config, VarianteFormatacao::Constante, FormatosDosParametros(parametros));
    const MontadorLinha montador(parametros, config);
    // When the builder generates nothing, neither the mark nor any block is written, but the
    // records are still read and counted.
    const bool gera = montador.geraAlgo();
    const CodificadorAnsi codificador;
    // The byte-order mark goes out only with UTF-8 output and only when lines will follow. A short
    // write ends the run with FalhaDeEscrita before any record is read.
    if (gera && opcoes.utf8 && destino.write("\xEF\xBB\xBF", 3) != 3) {
        r.desfecho = DesfechoGravacao::FalhaDeEscrita;
        return r;
    }
    // With semCabecalho the first record is left in place, so the blocks read it again as data.
    if (!opcoes.semCabecalho)
        leitor.pularPrimeiro();

    // A stop request is checked before each read, and false ends the sequence. lidos keeps the
    // position read so far, which consumir compares with fonte.tamanho().
    const auto preparar = [&](int, BlocoTexto &bloco) {
        if (controle.pedidaParada())
            throw ExecucaoInterrompida{};
        if (!leitor.proximoBloco(bloco.entrada, bloco.registrosSaoLinhas))
            return false;
        bloco.lidos = leitor.lidos();
        return true;
    };
    const auto gerar = [&](int b, BlocoTexto &bloco) {
        const std::string_view parte = bloco.entrada;
        // Blocks start at a record, so no character spans two of them.
        if (verificarUtf8 && naoUtf8(parte)) {
            bloco.foraDoUtf8 = true;
            return;
        }
        // The splitter is told per block whether a vertical tab occurs in it.
        const bool vt = std::memchr(parte.data(), '\v', parte.size()) != nullptr;
        DivisorInicial divisor(delimitador, plano.camposLidos(), vt);
        CelulasPlano celulas;
        std::string linha;
        const auto escrever = [&](const std::vector<std::string_view> &valores, bool nomes) {
            // After the first line that does not fit the code page, the block writes no more lines
            // but keeps counting records.
            if (gera && !bloco.foraDaPagina
                && !montador.acrescentarAoArquivo(valores, nomes, opcoes.utf8, codificador, bloco.bytes, linha))
                bloco.foraDaPagina = true;
        };
        // Only block 0 writes the names line, so the names appear once, before every record.
        if (b == 0 && EscreveLinhaDeNomes(parametros)) {
            const std::vector<std::string_view> nomes(plano.nomesSaida().begin(), plano.nomesSaida().end());
            escrever(nomes, true);
        }
        // Room for the block's lines at once (an SQL line is about half as long again as its
        // record), rather than growing the buffer by copies.
        if (gera)
            bloco.bytes.reserve(parte.size() * 3 / 2 + 4096);
        const auto registro = [&](std::string_view lido) {
            ++bloco.registros;
            plano.aplicar(divisor.dividir(lido), celulas);
            escrever(celulas.celulas, false);
        };
        if (bloco.registrosSaoLinhas) { // each line a record, and each ends with a break but the text's last
            ParaCadaLinha(parte, registro);
            const bool terminaComQuebra = !parte.empty() && (parte.back() == '\n' || parte.back() == '\r');
            // A break ends every record except a text's last. "a\nb" gives 2 records and 1 break,
            // "a\nb\n" gives 2 and 2, and an empty part gives 0.
            bloco.quebras = bloco.registros - (parte.empty() || terminaComQuebra ? 0 : 1);
        } else {
            ParaCadaRegistro(parte, delimitador, [&](std::string_view lido, std::size_t) { registro(lido); });
            // Here a record can span lines (a quoted break), so the breaks are counted over the
            // text rather than derived from the records.
            bloco.quebras = ContarQuebras(parte);
        }
    };
    // The breaks before each block, for the line of a quote that never closes.
    std::size_t quebras = leitor.quebrasDoPrimeiro(), linhaDasAspas = 0;
    // The index of the next block to be written, compared with the block where the open quote was
    // found.
    int consumidos = 0;
    const auto escrita = EscritaDeBlocos(destino);
    const auto consumir = [&](const BlocoTexto &bloco) {
        if (controle.pedidaParada())
            throw ExecucaoInterrompida{};
        // A write that fails returns false, which ends the sequence.
        if (gera && !escrita(bloco))
            return false;
        const auto &aspas = leitor.aspasAbertas();
        if (aspas && aspas->bloco == consumidos)
            linhaDasAspas = 1 + quebras + aspas->quebrasAntes;
        quebras += bloco.quebras;
        r.registros += bloco.registros;
        ++consumidos;
        // A size of zero skips progress rather than dividing by it.
        if (fonte.tamanho() > 0)
            controle.informar(int(1000 * bloco.lidos / fonte.tamanho()));
        return true;
    };
    try {
        r.desfecho = ConsumirBlocosEmSequencia(preparar, gerar, consumir);
    } catch (const ErroFormatacao &) {
        plano.relatarFalhaPorColuna(
            [&](const ReceptorRegistro &receptor) { percorrerRegistros(fonte, opcoes, receptor); });
    }
    // A negative block index puts the quote before the blocks; its line is counted from the start
    // of the text.
    if (const auto &aspas = leitor.aspasAbertas(); aspas && aspas->bloco < 0)
        linhaDasAspas = 1 + aspas->quebrasAntes;
    if (linhaDasAspas > 0)
        r.avisos = {AvisoAspasSemFechamento(linhaDasAspas)};
    return r;
}

} // namespace

ResultadoConversao ConverterTextoDireto(const FonteTexto &fonte, const TabelaMapeamento &config,
                                        const ParametrosSaida &parametros, QIODevice &destino,
                                        const OpcoesConversao &opcoes, const ControleExecucao &controle)
{
    // An empty source is refused before anything is read.
    if (fonte.vazia())
        throw ErroEntrada(QStringLiteral("File is empty"));
    try {
        return converter(fonte, config, parametros, destino, opcoes, controle);
    } catch (const ErroPlandora &) {
        // Bytes that are no UTF-8 are decoded and go again, failures and all.
        if ((fonte.leitura() == FonteTexto::Leitura::Utf8AVerificar
             || fonte.leitura() == FonteTexto::Leitura::Utf8ComMarca)
            && !fonte.todaUtf8())
            return {DesfechoGravacao::ForaDoUtf8, 0, {}};
        throw;
    }
}
