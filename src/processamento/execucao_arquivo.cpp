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

namespace {

QString textoSemRegistros() { return QStringLiteral("O arquivo não tem registros para processar."); }

// The lines in the code page or, only if a character does not fit, again as UTF-8.
bool gravarComRecomeco(QFileDevice &destino, const std::function<DesfechoGravacao(QIODevice &, bool)> &escrever)
{
    for (const bool utf8 : {false, true}) {
        if (!destino.seek(0) || !destino.resize(0))
            throw ErroGravacao(QStringLiteral("Não foi possível gravar a saída: %1").arg(destino.errorString()));
        const DesfechoGravacao desfecho = escrever(destino, utf8);
        if (desfecho == DesfechoGravacao::FalhaDeEscrita || !destino.flush())
            throw ErroGravacao(QStringLiteral("Não foi possível gravar a saída: %1").arg(destino.errorString()));
        if (desfecho != DesfechoGravacao::ForaDaPagina)
            return utf8;
    }
    return true;
}

} // namespace

bool ExecucaoSemGrade(FormatoEntrada formato, const TabelaMapeamento &config)
{
    return formato == FormatoEntrada::Texto && config.rowCount() > 0 && ConversaoDiretaPossivel(config);
}

ResultadoExecucao ExecutarArquivoEmTexto(const EntradaArquivo &entrada, TabelaMapeamento &config,
                                         const ParametrosSaida &parametros, QFileDevice &destino,
                                         const ControleExecucao &controle, std::size_t janela)
{
    ResultadoExecucao r;
    // Without the grid: a few windows of the file in memory, on every core.
    if (!entrada.registros.ativo() && ExecucaoSemGrade(entrada.formato, config)) {
        FonteTexto fonte = FonteTexto::DoArquivo(entrada.caminho);
        if (fonte.vazia())
            throw ErroEntrada(textoSemRegistros());
        r.utf8 = gravarComRecomeco(destino, [&](QIODevice &saida, bool utf8) {
            for (;;) {
                const ResultadoConversao convertido =
                    ConverterTextoDireto(fonte, config, parametros, saida, {false, utf8, janela}, controle);
                if (convertido.desfecho != DesfechoGravacao::ForaDoUtf8) {
                    r.avisos = convertido.avisos;
                    r.registros = qsizetype(convertido.registros);
                    return convertido.desfecho;
                }
                // Not UTF-8 after all: decoded in the code page, from the start.
                fonte.foraDoUtf8();
                if (!saida.seek(0) || !destino.resize(0))
                    throw ErroGravacao(QStringLiteral("Não foi possível gravar a saída: %1").arg(destino.errorString()));
            }
        });
        return r;
    }
    GridDados grade;
    const ResultadoCarga carga = CarregarGradeEntrada(grade, entrada.caminho, entrada.formato, entrada.registros);
    if (!carga.gradePreenchida)
        throw ErroEntrada(textoSemRegistros());
    // Through the grid, the stop is heard and the progress told between the load and the
    // writing.
    if (controle.pedidaParada())
        throw ExecucaoInterrompida{};
    controle.informar(500);
    r.avisos = carga.avisos;
    if (config.rowCount() == 0)
        MontarConfigDadosSaida(config, &grade);
    const std::vector<std::string_view> nomes = NomesDaGrade(grade);
    VerificarCamposDaEntrada(nomes, config);
    const PlanoMapeamento plano(nomes, config, VarianteFormatacao::Constante, FormatosDosParametros(parametros));
    const EntradaPlano registros{grade, plano, false};
    r.utf8 = gravarComRecomeco(destino, [&](QIODevice &saida, bool utf8) {
        return GravarLinhasDoPlano(parametros, config, registros, saida, utf8);
    });
    r.registros = std::max(0, grade.rowCount() - 2); // row 1 holds the field names
    controle.informar(1000);
    return r;
}
