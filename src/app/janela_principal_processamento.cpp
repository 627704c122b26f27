// "Processar Arquivo", "Salvar Arquivo" and the preview of the main window.

#include "app/janela_principal.h"

#include "app/carga_memo.h"
#include "app/chamada_usuario.h"
#include "nucleo/erro.h"
#include "xlsx/escritor_xlsx.h"
#include "app/estado_trabalho.h"
#include "entrada/formato_entrada.h"
#include "processamento/geracao_plano.h"
#include "app/indicador_progresso.h"
#include "app/lista_imagens.h"
#include "servicos/mensagens_usuario.h"
#include "grade/modelo_grid_dados.h"
#include "entrada/pasta_documentos.h"
#include "processamento/planilha_saida.h"
#include "processamento/processamento_local.h"
#include "templates/registro_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

bool formatoDeLinhas(const QString &formato)
{
    return formato == QLatin1String("TEXT") || formato == QLatin1String("EXCEL") || formato == QLatin1String("SQL");
}

} // namespace

ParametrosSaida TFPrincipal::parametrosDaBarra() const
{
    ParametrosSaida p;
    p.Separador = SeparadorDoItem(ComboBoxSeparador->currentIndex());
    p.Delimitador = DelimitadorDoItem(ComboBoxDelimitador->currentIndex());
    // A code of no output format makes no lines: the window decides that by the code.
    p.FormatoSaida = FormatoSaidaDoCodigo(EstadoTrabalho::FormatoArquivoSaida).value_or(FormatoSaida::Texto);
    p.NomeTabela = EditNomeTabela->text();
    p.IncluirCampos = CheckBoxIncluirCampos->isChecked();
    return p;
}

void TFPrincipal::mostrarSaidaNoMemo(const std::function<void(int)> &progresso)
{
    // A memo that shows the output cut is read-only: saving takes the generated lines.
    std::string buffer;
    std::size_t bloco = 0;
    const PedacosUtf8 texto{
        [&] { return bloco < saidaGerada_.blocos() ? saidaGerada_.pedaco(bloco++, buffer) : std::string_view(); },
        saidaGerada_.unidadesUtf16()};
    carregarMemo(TMSFMXMemoTextoSaida, realceSaida, texto, EsquemaRealce::sql(), progresso);
    memoSaidaEditado_ = false;
}

void TFPrincipal::preencherGradeSaidaExcel(const std::function<void(const ReceptorCampos &)> &gerar)
{
    GravarArquivoTexto(CaminhoNosDocumentos(ArquivoSaida::Intermediario), saidaGerada_);
    AtualizacaoSuspensa suspensa(*modeloSaida_);
    PreencherGradeSaida(gradeSaida_, gerar);
}

void TFPrincipal::BotaoProcessarArquivoGratisClick()
{
    if (EstadoTrabalho::FormatoArquivoEntrada.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Nenhum arquivo para entrada foi selecionado."));
        return;
    }
    if (EstadoTrabalho::FormatoArquivoSaida.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Nenhum arquivo para saída foi selecionado."));
        return;
    }
    const ParametrosSaida parametros = parametrosDaBarra();
    // Checked before anything changes: a table built for another input would lose columns.
    QString recusa = RecusaDosParametros(parametros);
    if (recusa.isNull())
        recusa = FalhaDoPasso([&] { VerificarCamposDaEntrada(NomesDaGrade(gradeEntrada_), tabelaConfig_); });
    if (!recusa.isNull()) {
        dialogos_.aviso(recusa);
        return;
    }
    // The input grid is only read: the plan takes its records one by one. The output shown
    // so far stays until the new one is complete.
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Processando"));
    const QString falha = FalhaDoPasso([&] {
        const PlanoMapeamento plano(NomesDaGrade(gradeEntrada_), tabelaConfig_);
        const EntradaPlano entrada{gradeEntrada_, plano, CheckBoxSemCabecalho->isChecked()};
        const bool linhas = formatoDeLinhas(EstadoTrabalho::FormatoArquivoSaida);
        SaidaGerada gerada;
        if (linhas)
            GerarLinhasDoPlano(
                parametros, tabelaConfig_, entrada, [&gerada](std::string_view linha) { gerada.acrescentar(linha); },
                [&progresso](int porMil) { progresso(porMil * 55 / 100); });
        limparSaidaTexto();
        TreeViewSaida->clear();
        if (linhas) {
            saidaGerada_ = std::move(gerada);
            progresso(550);
            mostrarSaidaNoMemo([&progresso](int porMil) { progresso(550 + porMil * 4 / 10); });
            if (parametros.FormatoSaida == FormatoSaida::Excel)
                preencherGradeSaidaExcel([&](const ReceptorCampos &receptor) {
                    GerarCamposDoPlano(parametros, tabelaConfig_, entrada, receptor);
                });
            saidaParaSalvar_ = true;
        }
        relatarMovimento();
    });
    if (!falha.isNull())
        dialogos_.erro(falha);
}

// Every run is reported to the user service for the signed-in user. Its reply says
// nothing; a failure is shown and the run goes on. Without a sign-in (the window used on
// its own, as by the tests) there is no one to report for.
void TFPrincipal::relatarMovimento()
{
    if (EmailLogin.isEmpty())
        return;
    EnviarAoServicoUsuario(
        MensagemMovimento(EmailLogin, EstadoTrabalho::FormatoArquivoEntrada, EstadoTrabalho::FormatoArquivoSaida),
        dialogos_);
}

void TFPrincipal::BotaoSalvarArquivoGratisClick()
{
    if (EstadoTrabalho::FormatoArquivoEntrada.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Nenhum arquivo para entrada foi selecionado."));
        return;
    }
    const QString formato = EstadoTrabalho::FormatoArquivoSaida;
    if (formato.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Nenhum arquivo para saída foi selecionado."));
        return;
    }
    const std::optional<FormatoSaida> tipo = FormatoSaidaDoCodigo(formato);
    const QString caminho = tipo ? ArquivoDoFormato(*tipo) : QString();
    if (caminho.isEmpty()) {
        dialogos_.aviso(
            QStringLiteral("A saída %1 é gerada só para visualização e não é gravada em arquivo.").arg(formato));
        return;
    }
    const bool excel = formato == QLatin1String("EXCEL");
    // A run that failed leaves nothing to save; what the user typed into the memo is his.
    if (!saidaParaSalvar_ && (excel || !memoSaidaEditado_ || TMSFMXMemoTextoSaida->document()->isEmpty())) {
        dialogos_.aviso(QStringLiteral("Nenhuma saída para salvar. Processe o arquivo primeiro."));
        return;
    }
    if (excel) {
        salvarExcel(caminho);
        return;
    }
    const QString falha = FalhaDoPasso([&] { salvarTexto(caminho); });
    if (!falha.isNull())
        dialogos_.erro(falha);
}

void TFPrincipal::BotaoSalvarXlsxClick()
{
    if (EstadoTrabalho::FormatoArquivoSaida != QLatin1String("EXCEL") || !saidaParaSalvar_) {
        dialogos_.aviso(QStringLiteral("Nenhuma saída para salvar. Processe o arquivo primeiro."));
        return;
    }
    salvarExcel(CaminhoNosDocumentos(QStringLiteral("SaidaExcel.xlsx")));
}

void TFPrincipal::salvarTexto(const QString &caminho)
{
    // What the memo shows, unless it still holds the generated lines untouched.
    if (memoSaidaEditado_) {
        saidaGerada_.limpar();
        const QString texto = TMSFMXMemoTextoSaida->toPlainText();
        if (!texto.isEmpty())
            for (const QString &linha : texto.split(QLatin1Char('\n')))
                saidaGerada_.acrescentar(linha.toStdString());
        memoSaidaEditado_ = false;
    }
    const bool utf8 = GravarArquivoTexto(caminho, saidaGerada_);
    dialogos_.aviso(MensagemArquivoSalvo(caminho, utf8));
}

void TFPrincipal::salvarExcel(const QString &caminho)
{
    const bool emXlsx = CaminhoXlsx(caminho);
    const auto gravar = [this, caminho, emXlsx] {
        const QString falha = FalhaDoPasso([&] {
            const bool incluirCampos = CheckBoxIncluirCampos->isChecked();
            const QStringList nomes = emXlsx ? GravarGradeEmFolhasXlsx(caminho, gradeSaida_, incluirCampos)
                                             : GravarGradeEmFolhas(caminho, gradeSaida_, incluirCampos);
            dialogos_.aviso(MensagemArquivoSalvo(caminho, false, nomes));
        });
        if (!falha.isNull())
            dialogos_.erro(falha);
    };
    if (gradeSaida_.rowCount() - 1 <= (emXlsx ? xlsx::kMaxLinhas : xls::kMaxLinhas)) {
        gravar();
        return;
    }
    dialogos_.perguntar(
        emXlsx ? QStringLiteral("A saída tem mais linhas do que uma planilha do Excel comporta (1.048.576). "
                                "Deseja dividi-la em várias planilhas?")
               : QStringLiteral("A saída tem mais linhas do que uma planilha do Excel 97–2003 comporta (65.536). "
                                "Deseja dividi-la em várias planilhas?"),
        [gravar](Resposta resposta) {
            if (resposta == Resposta::Sim)
                gravar();
        });
}

void TFPrincipal::BotaoVisualizarTextoSaidaClick()
{
    limparSaidaTexto();
    TreeViewSaida->clear();
    const ParametrosSaida parametros = parametrosDaBarra();
    const QString formato = EstadoTrabalho::FormatoArquivoSaida;
    if (formatoDeLinhas(formato)) {
        const QString falha = FalhaDoPasso([&] {
            GerarLinhasSaida(parametros, &gradeEntrada_, tabelaConfig_, ModoGeracao::Configuracao,
                             [this](std::string_view linha) { saidaGerada_.acrescentar(linha); });
            mostrarSaidaNoMemo();
            if (formato == QLatin1String("EXCEL"))
                preencherGradeSaidaExcel([&](const ReceptorCampos &receptor) {
                    GerarCamposSaida(parametros, &gradeEntrada_, tabelaConfig_, ModoGeracao::Configuracao, receptor);
                });
            saidaParaSalvar_ = true;
        });
        if (!falha.isNull())
            dialogos_.erro(falha);
    } else if (formato == QLatin1String("XML") || formato == QLatin1String("JSON")) {
        if (EditNomeTabela->text().isEmpty())
            dialogos_.aviso(QStringLiteral("Insira o nome do Nó Raiz"));
        else
            MontarArvoreSaida(parametros.Delimitador, EditNomeTabela->text(), TreeViewSaida, tabelaConfig_);
    }
}

void TFPrincipal::MontarArvoreSaida(const QString &Delimitador, const QString &NomeRaiz, QTreeWidget *Arvore,
                                    const TabelaMapeamento &GridConfig)
{
    auto *raiz = new QTreeWidgetItem(Arvore, QStringList{NomeRaiz});
    raiz->setIcon(0, ListaImagens()[kImagemPasta]);
    for (const QString &texto : TextosArvoreSaida(Delimitador, GridConfig)) {
        auto *item = new QTreeWidgetItem(raiz, QStringList{texto});
        item->setIcon(0, ListaImagens()[kImagemFolha]);
    }
}

// With an open template, its settings instead of the option controls; no report and no
// reload of the input afterwards. Without one, the local processing.
void TFPrincipal::BotaoProcessarArquivoClick()
{
    if (!ObjetoTemplate || ObjetoTemplate->Id <= 0) {
        BotaoProcessarArquivoGratisClick();
        return;
    }
    const TTemplateVO &modelo = *ObjetoTemplate;
    // Checked before the grid is touched: a stored index that names no item stops the run.
    const ItemGuardado separador = ItemSeparador(modelo, ComboBoxSeparador->count(), true);
    const ItemGuardado delimitador = ItemDelimitador(modelo, ComboBoxDelimitador->count(), true);
    if (!separador.recusa.isEmpty() || !delimitador.recusa.isEmpty()) {
        dialogos_.erro(!separador.recusa.isEmpty() ? separador.recusa : delimitador.recusa);
        return;
    }
    if (ContarCamposConfigurados(NomesDaGrade(gradeEntrada_), tabelaConfig_) != tabelaConfig_.linhasMapeamento()) {
        dialogos_.aviso(QStringLiteral("Devolve mensagem do servidor informando que arquivo não tem a mesma "
                                       "quantidade de colunas do template"));
        return;
    }
    ParametrosSaida parametros;
    parametros.Separador = separador.indice > 0 ? SeparadorDoItem(separador.indice) : QStringLiteral(",");
    parametros.Delimitador = delimitador.indice > 0 ? DelimitadorDoItem(delimitador.indice) : QString();
    const QString formato = EstadoTrabalho::FormatoArquivoSaida;
    parametros.FormatoSaida = FormatoSaidaDoCodigo(formato).value_or(FormatoSaida::Texto);
    parametros.NomeTabela = modelo.NomeTabela;
    parametros.IncluirCampos = modelo.InserirCampos == QLatin1String("S");
    const QString falha = FalhaDoPasso([&] {
        {
            AtualizacaoSuspensa suspensa(*modeloEntrada_);
            RemodelarGrade(gradeEntrada_, tabelaConfig_, false, VarianteFormatacao::SomenteMascara);
        }
        limparSaidaTexto();
        TreeViewSaida->clear();
        if (formatoDeLinhas(formato)) {
            GerarLinhasSaida(parametros, &gradeEntrada_, tabelaConfig_, ModoGeracao::Dados,
                             [this](std::string_view linha) { saidaGerada_.acrescentar(linha); });
            mostrarSaidaNoMemo();
            if (parametros.FormatoSaida == FormatoSaida::Excel)
                preencherGradeSaidaExcel([&](const ReceptorCampos &receptor) {
                    GerarCamposSaida(parametros, &gradeEntrada_, tabelaConfig_, ModoGeracao::Dados, receptor);
                });
            saidaParaSalvar_ = true;
        } else if (formato == QLatin1String("XML") || formato == QLatin1String("JSON")) {
            MontarArvoreSaida(parametros.Delimitador, modelo.NomeNoRaiz, TreeViewSaida, tabelaConfig_);
        }
    });
    if (!falha.isNull())
        dialogos_.erro(falha);
}
