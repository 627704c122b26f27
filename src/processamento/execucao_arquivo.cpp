#include "processamento/execucao_arquivo.h"

#include "entrada/erro_entrada.h"
#include "entrada/fonte_texto.h"
#include "entrada/leitura_texto.h"
#include "entrada/texto_delimitado.h"
#include "layout/config_dados_saida.h"
#include "processamento/conversao_direta.h"
#include "processamento/erro_processamento.h"
#include "processamento/geracao_plano.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

QString textoSemRegistros() { return QStringLiteral("O arquivo não tem registros para processar."); }

QString textoFalhaDeGravacao(const QIODevice &saida)
{
    return QStringLiteral("Não foi possível gravar a saída: %1").arg(saida.errorString());
}

// The lines in the code page or, only if a character does not fit, again as UTF-8; again
// from the start as well when escrever found its text not to be UTF-8 (it decoded it then).
bool gravarComRecomeco(DestinoDaExecucao &destino,
                       const std::function<DesfechoGravacao(QIODevice &, bool utf8)> &escrever)
{
    for (bool emUtf8 = false;;) {
        const DestinoDaExecucao::Tentativa tentativa = destino.comecar(emUtf8);
        switch (destino.terminar(escrever(tentativa.saida, tentativa.utf8))) {
        case DesfechoGravacao::FalhaDeEscrita:
            throw ErroGravacao(textoFalhaDeGravacao(tentativa.saida));
        case DesfechoGravacao::ForaDaPagina:
            if (std::exchange(emUtf8, true))
                return true; // (UTF-8 holds every character)
            continue;
        case DesfechoGravacao::ForaDoUtf8:
            continue;
        case DesfechoGravacao::Gravada:
            return emUtf8;
        }
    }
}

// A file as the destination: emptied before each try.
class DestinoEmArquivo final : public DestinoDaExecucao {
public:
    explicit DestinoEmArquivo(QFileDevice &arquivo) : arquivo_(arquivo) {}
    Tentativa comecar(bool emUtf8) override
    {
        if (!arquivo_.seek(0) || !arquivo_.resize(0))
            throw ErroGravacao(textoFalhaDeGravacao(arquivo_));
        return {arquivo_, emUtf8};
    }
    DesfechoGravacao terminar(DesfechoGravacao desfecho) override
    {
        return desfecho == DesfechoGravacao::Gravada && !arquivo_.flush() ? DesfechoGravacao::FalhaDeEscrita
                                                                           : desfecho;
    }

private:
    QFileDevice &arquivo_;
};

} // namespace

bool ExecucaoSemGrade(FormatoEntrada formato, const TabelaMapeamento &config)
{
    return formato == FormatoEntrada::Texto && config.rowCount() > 0 && ConversaoDiretaPossivel(config);
}

ResultadoExecucao ExecutarArquivoEmTexto(const EntradaArquivo &entrada, TabelaMapeamento &config,
                                         const ParametrosSaida &parametros, QFileDevice &destino,
                                         const ControleExecucao &controle, std::size_t janela)
{
    DestinoEmArquivo arquivo(destino);
    return ExecutarArquivoEmTexto(entrada, config, parametros, arquivo, controle, janela);
}

ResultadoExecucao ExecutarArquivoEmTexto(const EntradaArquivo &entrada, TabelaMapeamento &config,
                                         const ParametrosSaida &parametros, DestinoDaExecucao &destino,
                                         const ControleExecucao &controle, std::size_t janela)
{
    ResultadoExecucao r;
    // Without the grid: a few windows of the file in memory, on every core.
    if (!entrada.registros.ativo() && ExecucaoSemGrade(entrada.formato, config)) {
        FonteTexto fonte = FonteTexto::DoArquivo(entrada.caminho);
        if (fonte.vazia())
            throw ErroEntrada(textoSemRegistros());
        if (entrada.decidirCodificacaoAntes)
            fonte.decidirAntes();
        r.utf8 = gravarComRecomeco(destino, [&](QIODevice &saida, bool utf8) {
            const ResultadoConversao convertido = ConverterTextoDireto(
                fonte, config, parametros, saida, {entrada.semCabecalho, utf8, janela}, controle);
            if (convertido.desfecho == DesfechoGravacao::ForaDoUtf8) {
                fonte.foraDoUtf8(); // decoded in the code page, from the start
                return convertido.desfecho;
            }
            r.avisos = convertido.avisos;
            r.registros = qsizetype(convertido.registros);
            return convertido.desfecho;
        });
        return r;
    }
    GridDados grade;
    const FuncaoProgresso carregando = [&controle](int porMil) { controle.informar(porMil / 2); };
    const ResultadoCarga carga =
        entrada.registros.ativo()
            ? ResultadoCarga{CarregarRegistrosAninhados(grade, QStringList{entrada.caminho} + entrada.seguintes,
                                                        entrada.formato, entrada.registros, carregando)}
            : CarregarGradeEntrada(grade, entrada.caminho, entrada.formato, carregando);
    if (!carga.gradePreenchida) // (the load says why, when it can: an SQL file without inserts)
        throw ErroEntrada(carga.avisos.isEmpty() ? textoSemRegistros() : carga.avisos.join(QLatin1Char('\n')));
    // Through the grid, the load is the first half of the bar and the writing the second;
    // the stop is heard once the load ended and after each block written.
    const auto escrevendo = [&controle](int porMil) {
        if (controle.pedidaParada())
            throw ExecucaoInterrompida{};
        controle.informar(500 + porMil / 2);
    };
    escrevendo(0);
    r.avisos = carga.avisos;
    if (config.rowCount() == 0)
        MontarConfigDadosSaida(config, &grade);
    const std::vector<std::string_view> nomes = NomesDaGrade(grade);
    VerificarCamposDaEntrada(nomes, config);
    const PlanoMapeamento plano(nomes, config, VarianteFormatacao::Constante, FormatosDosParametros(parametros));
    const EntradaPlano registros{grade, plano, entrada.semCabecalho};
    r.utf8 = gravarComRecomeco(destino, [&](QIODevice &saida, bool utf8) {
        return GravarLinhasDoPlano(parametros, config, registros, saida, utf8, escrevendo);
    });
    r.registros = std::max(0, grade.rowCount() - (entrada.semCabecalho ? 1 : 2)); // row 1: the field names
    return r;
}
