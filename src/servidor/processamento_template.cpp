#include "servidor/processamento_template.h"

#include "layout/config_dados_saida.h"
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "processamento/geracao_plano.h"
#include "processamento/processamento_local.h"
#include "templates/registro_template.h"
#include "templates/texto_grade.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <algorithm>

ResultadoTemplate ProcessarComTemplate(const TTemplateVO &modelo, const QByteArray &arquivo)
{
    ResultadoTemplate r;
    const QString saida = modelo.FormatoSaida.trimmed().toUpper();
    if (saida == u"JSON" || saida == u"XML") {
        r.erro = QStringLiteral("O template \"%1\" tem saída %2, que o servidor não gera; só TEXT, EXCEL ou SQL.")
                     .arg(modelo.Nome, saida);
        return r;
    }
    if (saida != u"TEXT" && saida != u"EXCEL" && saida != u"SQL") {
        r.erro = QStringLiteral("O template \"%1\" não tem um formato de saída (TEXT, EXCEL ou SQL).").arg(modelo.Nome);
        return r;
    }
    const ItemGuardado separador = ItemSeparador(modelo, 4, true);
    const ItemGuardado delimitador = ItemDelimitador(modelo, 3, true);
    if (!separador.recusa.isEmpty() || !delimitador.recusa.isEmpty()) {
        r.erro = !separador.recusa.isEmpty() ? separador.recusa : delimitador.recusa;
        return r;
    }
    ParametrosSaida parametros;
    parametros.Separador = SeparadorDoItem(separador.indice);
    parametros.Delimitador = delimitador.indice > 0 ? DelimitadorDoItem(delimitador.indice) : QString();
    // EXCEL output goes back as comma-separated lines: the same values a sheet would hold.
    parametros.FormatoSaida = saida == u"SQL" ? FormatoSaida::Sql : FormatoSaida::Texto;
    if (saida == u"EXCEL")
        parametros.Separador = QStringLiteral(",");
    parametros.NomeTabela = !modelo.NomeTabela.isEmpty() ? modelo.NomeTabela : modelo.NomeNoRaiz;
    parametros.IncluirCampos = modelo.InserirCampos == u"S";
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

    // The readers take a file: the bytes go to a temporary one whose name is ours.
    QTemporaryFile temporario;
    if (!temporario.open() || temporario.write(arquivo) != arquivo.size() || !temporario.flush()) {
        r.erro =
            QStringLiteral("Não foi possível guardar o arquivo para processá-lo: %1").arg(temporario.errorString());
        return r;
    }
    GridDados grade;
    TabelaMapeamento config;
    const QString falha = FalhaDoPasso([&] {
        const ResultadoCarga carga = CarregarGradeEntrada(grade, temporario.fileName(), *formato);
        if (!carga.gradePreenchida)
            throw ErroEntrada(QStringLiteral("O arquivo não tem registros para processar."));
        LerTextoGrade(modelo.Configuracoes, config);
        if (config.rowCount() == 0)
            MontarConfigDadosSaida(config, &grade);
        const std::vector<std::string_view> nomes = NomesDaGrade(grade);
        VerificarCamposDaEntrada(nomes, config);
        const PlanoMapeamento plano(nomes, config);
        const EntradaPlano entrada{grade, plano, false};
        for (const bool utf8 : {false, true}) {
            QBuffer memoria;
            memoria.open(QIODevice::WriteOnly);
            const DesfechoGravacao desfecho = GravarLinhasDoPlano(parametros, config, entrada, memoria, utf8);
            if (desfecho == DesfechoGravacao::FalhaDeEscrita)
                throw ErroEntrada(QStringLiteral("Não foi possível gerar a saída."));
            if (desfecho == DesfechoGravacao::ForaDaPagina)
                continue;
            r.saida = memoria.data();
            break;
        }
        r.registros = std::max(0, grade.rowCount() - 2); // row 1 holds the field names
    });
    if (!falha.isNull()) {
        r.erro = QStringLiteral("O arquivo não pôde ser processado com o template \"%1\": %2").arg(modelo.Nome, falha);
        r.saida.clear();
    }
    return r;
}
