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

DesfechoGravacao converter(std::string_view texto, const TabelaMapeamento &config, const ParametrosSaida &parametros,
                           bool semCabecalho, QIODevice &destino, bool utf8, const std::function<void(int)> &progresso,
                           bool verificarUtf8)
{
    if (texto.empty())
        throw ErroEntrada(QStringLiteral("File is empty"));
    // The header line is read before the blocks, which hold the records.
    if (verificarUtf8 && naoUtf8(texto.substr(0, InicioDaProximaLinha(texto, 0))))
        return DesfechoGravacao::ForaDoUtf8;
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
    const std::vector<std::size_t> inicios =
        InicioDosBlocosDeLinhas(texto, semCabecalho ? 0 : InicioDaProximaLinha(texto, 0));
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
        if (b == 0 && parametros.IncluirCampos) {
            const std::vector<std::string_view> nomes(plano.nomesSaida().begin(), plano.nomesSaida().end());
            escrever(nomes, true);
        }
        // Room for the block's lines at once (an SQL line is about half as long again as its
        // record), rather than growing the buffer by copies.
        bloco.bytes.reserve(parte.size() * 3 / 2 + 4096);
        ParaCadaLinha(parte, [&](std::string_view registro) {
            plano.aplicar(divisor.dividir(registro), celulas);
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

} // namespace

DesfechoGravacao ConverterTextoDireto(std::string_view texto, const TabelaMapeamento &config,
                                      const ParametrosSaida &parametros, bool semCabecalho, QIODevice &destino,
                                      bool utf8, const std::function<void(int)> &progresso, bool verificarUtf8)
{
    try {
        return converter(texto, config, parametros, semCabecalho, destino, utf8, progresso, verificarUtf8);
    } catch (...) {
        // Bytes that are no UTF-8 are decoded and go again, failures and all.
        if (verificarUtf8 && naoUtf8(texto))
            return DesfechoGravacao::ForaDoUtf8;
        throw;
    }
}
