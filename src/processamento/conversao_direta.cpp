#include "processamento/conversao_direta.h"

#include "entrada/erro_entrada.h"
#include "nucleo/texto_ascii.h"
#include "processamento/gravacao_paralela.h"
#include "entrada/leitura_texto.h"
#include "layout/mascara_formatacao.h"
#include "entrada/texto_delimitado.h"
#include "processamento/plano_mapeamento.h"

#include <cstring>

namespace {

// Where the line after posicao starts: past the next line break (CR LF as one).
std::size_t depoisDaQuebra(std::string_view texto, std::size_t posicao)
{
    const std::size_t quebra = texto.find_first_of("\r\n", posicao);
    if (quebra == std::string_view::npos)
        return texto.size();
    return DepoisDaQuebra(texto, quebra);
}

} // namespace

bool ConversaoDiretaPossivel(const TabelaMapeamento &config)
{
    for (int r = 1; r < config.rowCount(); ++r)
        if (config.celula(ColunaConfig::Original, r).isEmpty())
            return false;
    return true;
}

DesfechoGravacao ConverterTextoDireto(std::string_view texto, const TabelaMapeamento &config,
                                      const ParametrosSaida &parametros, bool semCabecalho, QIODevice &destino,
                                      bool utf8, const std::function<void(int)> &progresso)
{
    if (texto.empty())
        throw ErroEntrada(QStringLiteral("File is empty"));
    const char delimitador = DetectarDelimitadorDoTexto(texto);
    DivisorCampos divisorCabecalho;
    const auto &cabecalho = divisorCabecalho.dividir(texto.substr(0, texto.find_first_of("\r\n")), delimitador);
    const PlanoMapeamento plano(cabecalho, config);
    const MontadorLinha montador(parametros, config);
    if (!montador.geraAlgo())
        return DesfechoGravacao::Gravada;
    const CodificadorAnsi codificador;
    if (utf8 && destino.write("\xEF\xBB\xBF", 3) != 3)
        return DesfechoGravacao::FalhaDeEscrita;

    // The records start at the first line when the file has no header line. There is at
    // least one block, empty for a file of a header alone, since block 0 writes the names.
    constexpr std::size_t kBytesPorBloco = 4 << 20;
    std::vector<std::size_t> inicios{semCabecalho ? 0 : depoisDaQuebra(texto, 0)};
    do
        inicios.push_back(depoisDaQuebra(texto, std::min(texto.size(), inicios.back() + kBytesPorBloco)));
    while (inicios.back() < texto.size());
    const int blocos = int(inicios.size()) - 1;
    const bool vt = std::memchr(texto.data(), '\v', texto.size()) != nullptr;

    const auto gerar = [&](int b, BlocoTexto &bloco) {
        DivisorCampos divisor;
        if (!vt)
            divisor.semTabulacaoVertical();
        CelulasPlano celulas;
        std::string linha;
        const auto escrever = [&](const std::vector<std::string_view> &valores, bool nomes) {
            montador.montar(valores, nomes, linha);
            if (!bloco.foraDaPagina && !AcrescentarLinhaArquivo(linha, utf8, codificador, bloco.bytes))
                bloco.foraDaPagina = true;
        };
        if (b == 0 && parametros.IncluirCampos) {
            const std::vector<std::string_view> nomes(plano.nomesSaida().begin(), plano.nomesSaida().end());
            escrever(nomes, true);
        }
        const std::string_view parte =
            texto.substr(inicios[std::size_t(b)], inicios[std::size_t(b) + 1] - inicios[std::size_t(b)]);
        ParaCadaLinha(parte, [&](std::string_view registro) {
            plano.aplicar(divisor.dividir(registro, delimitador), celulas);
            escrever(celulas.celulas, false);
        });
    };
    try {
        return GravarBlocosEmOrdem(blocos, gerar, destino, progresso);
    } catch (const ErroFormatacao &) {
        plano.relatarFalhaPorColuna([&](const ReceptorRegistro &receptor) {
            DivisorCampos divisor;
            ParaCadaLinha(texto.substr(inicios.front()),
                          [&](std::string_view registro) { receptor(divisor.dividir(registro, delimitador)); });
        });
    }
}
