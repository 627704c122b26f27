/*
 * Runs one uploaded file through a stored template without a window. The template's options are
 * read, and the output format, the output parameters and the input format are checked in that
 * order. The first refusal returns with erro set and the default code. Only then is the file
 * executed into the caller's output file. The masks use the number and date settings of the
 * client's locale. A failure while executing is turned into a code and a message prefixed with the
 * template's name.
 */
#include "servidor/processamento_template.h"

#include "entrada/formato_entrada.h"
#include "processamento/execucao_arquivo.h"
#include "processamento/plano_mapeamento.h"
#include "processamento/processamento_local.h"
#include "templates/opcoes_do_template.h"

#include <QLocale>

// QLocale gives the C locale for a name it cannot parse, so "xx" falls back to Portuguese (Brazil)
// just as an empty or blank name does.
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
    // An empty input code means plain text. An unknown code gives nullopt and the refusal below.
    const std::optional<FormatoEntrada> formato =
        modelo.FormatoEntrada.isEmpty() ? FormatoEntrada::Texto : FormatoEntradaDoCodigo(modelo.FormatoEntrada);
    if (!formato) {
        r.erro = QStringLiteral("O arquivo não pôde ser processado com o template \"%1\": A leitura de arquivos %2 "
                                "ainda não está disponível nesta versão.")
                     .arg(modelo.Nome, modelo.FormatoEntrada);
        return r;
    }

    try {
        const RegistrosDoTemplate &registros = opcoes.registros;
        // A template saved from a nested XML or JSON reading reads the upload the same way.
        const EntradaArquivo entrada{arquivo, *formato, RegistrosAninhados{registros.registro, registros.levar}};
        r.registros = ExecutarArquivoEmTexto(entrada, opcoes.tabela, parametros, saidaArquivo).registros;
    } catch (const std::exception &falha) {
        r.codigo = CodigoDaExcecao(falha);
        // A file sent for a template has no output format to choose again.
        const QString motivo = MensagemDaExcecao(falha).remove(DicaRemontarTabela());
        r.erro = QStringLiteral("O arquivo não pôde ser processado com o template \"%1\": %2").arg(modelo.Nome, motivo);
    }
    return r;
}
