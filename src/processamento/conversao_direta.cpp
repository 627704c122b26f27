#include "processamento/conversao_direta.h"

#include "entrada/classificacao_utf8.h"
#include "entrada/erro_entrada.h"
#include "nucleo/texto_ascii.h"
#include "processamento/divisor_inicial.h"
#include "processamento/gravacao_paralela.h"
#include "entrada/leitura_texto.h"
#include "layout/mascara_formatacao.h"
#include "entrada/texto_delimitado.h"
#include "processamento/plano_mapeamento.h"

#include "processamento/paralelo.h"

#include <algorithm>
#include <cstring>

bool ConversaoDiretaPossivel(const TabelaMapeamento &config)
{
    for (int r = 1; r < config.rowCount(); ++r)
        if (config.celula(ColunaConfig::Original, r).isEmpty())
            return false;
    return true;
}

namespace {

bool naoUtf8(std::string_view parte) { return ClassificarUtf8(parte) == ClasseUtf8::Invalido; }

// Whether some line of parte is no record of its own: a quoted field runs on into the next
// line, or a quote never closes.
bool temRegistroDeVariasLinhas(std::string_view parte, char delimitador)
{
    bool achou = false;
    ParaCadaLinha(parte, [&](std::string_view linha) {
        const std::size_t fim = std::size_t(linha.data() - parte.data()) + linha.size();
        achou = !LinhaFechaAspas(linha, delimitador, fim == parte.size());
        return !achou;
    });
    return achou;
}

// The blocks of records of a text: where each starts (the last entry is the text's end),
// whether every record is a line of its own, and where the quotes that never close are.
struct BlocosDeRegistros {
    std::vector<std::size_t> inicios;
    bool registrosSaoLinhas = true;
    std::vector<std::size_t> aberturas;
};

// The blocks of InicioDosBlocosDeLinhas from desde on, but a record over several lines is
// never cut.
BlocosDeRegistros blocosDeRegistros(std::string_view texto, std::size_t desde, char delimitador)
{
    BlocosDeRegistros r;
    r.inicios = InicioDosBlocosDeLinhas(texto, desde);
    std::vector<std::size_t> &inicios = r.inicios;
    // Most texts have every record on a line of its own, which the blocks can tell alone.
    if (std::memchr(texto.data() + desde, '"', texto.size() - desde) == nullptr)
        return r;
    const int blocos = int(inicios.size()) - 1;
    std::vector<char> irregular(std::size_t(blocos), 0);
    ParaCadaBlocoEmParalelo(blocos, [&](int b) {
        const std::size_t de = inicios[std::size_t(b)], ate = inicios[std::size_t(b) + 1];
        irregular[std::size_t(b)] = temRegistroDeVariasLinhas(texto.substr(de, ate - de), delimitador);
    });
    if (std::find(irregular.begin(), irregular.end(), 1) == irregular.end())
        return r;
    r.registrosSaoLinhas = false;
    // Else the records are followed from the start, and each block starts at the first
    // record past its size.
    constexpr std::size_t tamanho = std::size_t(4) << 20;
    std::vector<std::size_t> alinhados{desde};
    const std::string_view resto = texto.substr(desde);
    ParaCadaRegistro(resto, delimitador, [&](std::string_view registro, std::size_t aspas) {
        const std::size_t p = desde + std::size_t(registro.data() - resto.data());
        if (aspas != std::string_view::npos)
            r.aberturas.push_back(desde + aspas);
        if (p >= alinhados.back() + tamanho)
            alinhados.push_back(p);
    });
    alinhados.push_back(texto.size());
    inicios = std::move(alinhados);
    return r;
}

DesfechoGravacao converter(std::string_view texto, const TabelaMapeamento &config, const ParametrosSaida &parametros,
                           bool semCabecalho, QIODevice &destino, bool utf8, const std::function<void(int)> &progresso,
                           bool verificarUtf8, QStringList *avisos)
{
    if (texto.empty())
        throw ErroEntrada(QStringLiteral("File is empty"));
    // The header line is read before the blocks, which hold the records.
    if (verificarUtf8 && naoUtf8(texto.substr(0, InicioDaProximaLinha(texto, 0))))
        return DesfechoGravacao::ForaDoUtf8;
    const char delimitador = DetectarDelimitadorDoTexto(texto);
    // The header is the first record, which may take more than one line.
    const LimiteRegistro primeiro = LimiteDoRegistro(texto, 0, delimitador);
    if (verificarUtf8 && naoUtf8(texto.substr(0, primeiro.proximo)))
        return DesfechoGravacao::ForaDoUtf8;
    DivisorCampos divisorCabecalho;
    const auto &cabecalho = divisorCabecalho.dividir(texto.substr(0, primeiro.fim), delimitador);
    const PlanoMapeamento plano(cabecalho, config, VarianteFormatacao::Constante, FormatosDosParametros(parametros));
    const MontadorLinha montador(parametros, config);
    if (!montador.geraAlgo())
        return DesfechoGravacao::Gravada;
    const CodificadorAnsi codificador;
    if (utf8 && destino.write("\xEF\xBB\xBF", 3) != 3)
        return DesfechoGravacao::FalhaDeEscrita;

    // The records start at the first line when the file has no header line. There is at
    // least one block, empty for a file of a header alone, since block 0 writes the names.
    BlocosDeRegistros blocosLidos = blocosDeRegistros(texto, semCabecalho ? 0 : primeiro.proximo, delimitador);
    const std::vector<std::size_t> &inicios = blocosLidos.inicios;
    std::vector<std::size_t> &aberturas = blocosLidos.aberturas;
    if (!semCabecalho && primeiro.aspasAbertas != std::string_view::npos)
        aberturas.insert(aberturas.begin(), primeiro.aspasAbertas);
    if (avisos && !aberturas.empty())
        *avisos = {AvisoAspasSemFechamento(NumeroDaLinha(texto, aberturas.front()))};
    const int blocos = int(inicios.size()) - 1;

    const auto gerar = [&](int b, BlocoTexto &bloco) {
        const std::string_view parte =
            texto.substr(inicios[std::size_t(b)], inicios[std::size_t(b) + 1] - inicios[std::size_t(b)]);
        // Blocks start at a line, so no character spans two of them.
        if (verificarUtf8 && naoUtf8(parte)) {
            bloco.foraDoUtf8 = true;
            return;
        }
        const bool vt = std::memchr(parte.data(), '\v', parte.size()) != nullptr;
        DivisorInicial divisor(delimitador, plano.camposLidos(), vt);
        CelulasPlano celulas;
        std::string linha;
        const auto escrever = [&](const std::vector<std::string_view> &valores, bool nomes) {
            if (!bloco.foraDaPagina
                && !montador.acrescentarAoArquivo(valores, nomes, utf8, codificador, bloco.bytes, linha))
                bloco.foraDaPagina = true;
        };
        if (b == 0 && EscreveLinhaDeNomes(parametros)) {
            const std::vector<std::string_view> nomes(plano.nomesSaida().begin(), plano.nomesSaida().end());
            escrever(nomes, true);
        }
        // Room for the block's lines at once (an SQL line is about half as long again as its
        // record), rather than growing the buffer by copies.
        bloco.bytes.reserve(parte.size() * 3 / 2 + 4096);
        const auto registro = [&](std::string_view linhaLida) {
            plano.aplicar(divisor.dividir(linhaLida), celulas);
            escrever(celulas.celulas, false);
        };
        if (blocosLidos.registrosSaoLinhas) // known already: no line needs a second look
            ParaCadaLinha(parte, registro);
        else
            ParaCadaRegistro(parte, delimitador, [&](std::string_view lido, std::size_t) { registro(lido); });
    };
    try {
        return GravarBlocosEmOrdem(blocos, gerar, destino, progresso);
    } catch (const ErroFormatacao &) {
        plano.relatarFalhaPorColuna([&](const ReceptorRegistro &receptor) {
            DivisorCampos divisor;
            ParaCadaRegistro(texto.substr(inicios.front()), delimitador, [&](std::string_view registro, std::size_t) {
                receptor(divisor.dividir(registro, delimitador));
            });
        });
    }
}

} // namespace

DesfechoGravacao ConverterTextoDireto(std::string_view texto, const TabelaMapeamento &config,
                                      const ParametrosSaida &parametros, bool semCabecalho, QIODevice &destino,
                                      bool utf8, const std::function<void(int)> &progresso, bool verificarUtf8,
                                      QStringList *avisos)
{
    try {
        return converter(texto, config, parametros, semCabecalho, destino, utf8, progresso, verificarUtf8, avisos);
    } catch (...) {
        // Bytes that are no UTF-8 are decoded and go again, failures and all.
        if (verificarUtf8 && naoUtf8(texto))
            return DesfechoGravacao::ForaDoUtf8;
        throw;
    }
}
