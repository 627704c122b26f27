#include "servidor/processamento_template.h"

#include "layout/config_dados_saida.h"
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "entrada/registros_aninhados.h"
#include "processamento/conversao_direta.h"
#include "processamento/erro_processamento.h"
#include "processamento/geracao_plano.h"
#include "entrada/leitura_texto.h"
#include "entrada/texto_delimitado.h"
#include "processamento/processamento_local.h"
#include "templates/opcoes_do_template.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// The lines in the code page or, only if a character does not fit, again as UTF-8.
void gravarSaida(QFileDevice &saida, const std::function<DesfechoGravacao(QIODevice &, bool)> &escrever)
{
    for (const bool utf8 : {false, true}) {
        if (!saida.seek(0) || !saida.resize(0))
            throw ErroGravacao(QStringLiteral("Não foi possível gravar a saída: %1").arg(saida.errorString()));
        const DesfechoGravacao desfecho = escrever(saida, utf8);
        if (desfecho == DesfechoGravacao::FalhaDeEscrita || !saida.flush())
            throw ErroGravacao(QStringLiteral("Não foi possível gravar a saída: %1").arg(saida.errorString()));
        if (desfecho != DesfechoGravacao::ForaDaPagina)
            return;
    }
}

} // namespace

ConfiguracoesFormato FormatosDoLocaleDoCliente(const QString &nome)
{
    const QLocale locale(nome.trimmed());
    if (nome.trimmed().isEmpty() || locale.language() == QLocale::C)
        return ConfiguracoesDoLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return ConfiguracoesDoLocale(locale);
}

ResultadoTemplate ProcessarComTemplate(const TTemplateVO &modelo, const QString &arquivo, QFileDevice &saidaArquivo,
                                       const QString &locale)
{
    ResultadoTemplate r;
    OpcoesDoTemplate opcoes = LerOpcoesDoTemplate(modelo);
    if (!opcoes.recusa.isEmpty()) {
        r.erro = opcoes.recusa;
        return r;
    }
    const QString &saida = opcoes.formatoSaida;
    if (saida == u"JSON" || saida == u"XML") {
        r.erro = QStringLiteral("O template \"%1\" tem saída %2, que o servidor não gera; só TEXT, EXCEL ou SQL.")
                     .arg(modelo.Nome, saida);
        return r;
    }
    if (saida != u"TEXT" && saida != u"EXCEL" && saida != u"SQL") {
        r.erro = QStringLiteral("O template \"%1\" não tem um formato de saída (TEXT, EXCEL ou SQL).").arg(modelo.Nome);
        return r;
    }
    // EXCEL output goes back as the lines the window stages its output grid from: the same
    // values a sheet would hold.
    const ConfiguracoesFormato formatos = FormatosDoLocaleDoCliente(locale);
    ParametrosSaida parametros = opcoes.parametros;
    parametros.Formatos = &formatos;
    if (const QString recusa = RecusaDosParametros(parametros); !recusa.isNull()) {
        r.erro = recusa;
        return r;
    }
    const std::optional<FormatoEntrada> formato =
        modelo.FormatoEntrada.isEmpty() ? FormatoEntrada::Texto : FormatoEntradaDoCodigo(modelo.FormatoEntrada);
    if (!formato) {
        r.erro = QStringLiteral("O arquivo não pôde ser processado com o template \"%1\": A leitura de arquivos %2 "
                                "ainda não está disponível nesta versão.")
                     .arg(modelo.Nome, modelo.FormatoEntrada);
        return r;
    }

    TabelaMapeamento &config = opcoes.tabela;
    try {
        // Delimited text with a full mapping goes straight from the file's text, as
        // plandora-lote converter does: no grid, so about the file's size in memory.
        if (formato == FormatoEntrada::Texto && config.rowCount() > 0 && ConversaoDiretaPossivel(config)) {
            const TextoArquivo texto = LerArquivoTexto(arquivo);
            if (texto.texto().empty())
                throw ErroEntrada(QStringLiteral("O arquivo não tem registros para processar."));
            gravarSaida(saidaArquivo, [&](QIODevice &destino, bool utf8) {
                return ConverterTextoDireto(texto.texto(), config, parametros, false, destino, utf8);
            });
            const std::size_t registros = ContarRegistros(texto.texto(), DetectarDelimitadorDoTexto(texto.texto()));
            r.registros = std::max<qsizetype>(0, qsizetype(registros) - 1); // the first holds the field names
            return r;
        }
        GridDados grade;
        // A template saved from a nested XML or JSON reading reads the upload the same way.
        const RegistrosDoTemplate &registros = opcoes.registros;
        const ResultadoCarga carga =
            CarregarGradeEntrada(grade, arquivo, *formato, RegistrosAninhados{registros.registro, registros.levar});
        if (!carga.gradePreenchida)
            throw ErroEntrada(QStringLiteral("O arquivo não tem registros para processar."));
        if (config.rowCount() == 0)
            MontarConfigDadosSaida(config, &grade);
        const std::vector<std::string_view> nomes = NomesDaGrade(grade);
        VerificarCamposDaEntrada(nomes, config);
        const PlanoMapeamento plano(nomes, config, VarianteFormatacao::Constante, formatos);
        const EntradaPlano entrada{grade, plano, false};
        gravarSaida(saidaArquivo, [&](QIODevice &destino, bool utf8) {
            return GravarLinhasDoPlano(parametros, config, entrada, destino, utf8);
        });
        r.registros = std::max(0, grade.rowCount() - 2); // row 1 holds the field names
    } catch (const std::exception &falha) {
        r.codigo = CodigoDaExcecao(falha);
        // A file sent for a template has no output format to choose again.
        const QString motivo = MensagemDaExcecao(falha).remove(DicaRemontarTabela());
        r.erro = QStringLiteral("O arquivo não pôde ser processado com o template \"%1\": %2").arg(modelo.Nome, motivo);
    }
    return r;
}
