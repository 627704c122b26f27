// "Processar Arquivo", "Salvar Arquivo" and the preview of the main window.

#include "app/janela_principal.h"

#include "app/carga_memo.h"
#include "app/chamada_usuario.h"
#include "nucleo/erro.h"
#include "nucleo/nome_em_bytes.h"
#include "xlsx/escritor_xlsx.h"
#include "app/estado_trabalho.h"
#include "entrada/formato_entrada.h"
#include "processamento/geracao_plano.h"
#include "app/indicador_progresso.h"
#include "app/lista_imagens.h"
#include "app/memoria_livre.h"
#include "app/regras_layout.h"
#include "servicos/mensagens_usuario.h"
#include "grade/modelo_grid_dados.h"
#include "entrada/pasta_documentos.h"
#include "processamento/planilha_saida.h"
#include "processamento/processamento_local.h"
#include "templates/opcoes_do_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>

namespace {

bool formatoDeLinhas(const QString &formato)
{
    return formato == QLatin1String("TEXT") || formato == QLatin1String("EXCEL") || formato == QLatin1String("SQL");
}

// "Planilha 'Planilha2' acrescentada a …", or the names of all of them when the output
// was split over several.
QString MensagemPlanilhasAcrescentadas(const QString &caminho, const QStringList &nomes)
{
    QStringList citados;
    for (const QString &nome : nomes)
        citados << QLatin1Char('\'') + nome + QLatin1Char('\'');
    return (nomes.size() > 1 ? QStringLiteral("Planilhas %1 acrescentadas a %2")
                             : QStringLiteral("Planilha %1 acrescentada a %2"))
        .arg(citados.join(QStringLiteral(", ")), NomeArquivoLegivel(caminho));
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
    // A memo that shows the output cut, or the viewer in its place, is read-only: saving
    // takes the generated lines.
    const BlocosTexto texto{saidaGerada_.blocos(),
                            [this](std::size_t k, std::string &buffer) { return saidaGerada_.pedaco(k, buffer); }};
    mostrarTexto(TMSFMXMemoTextoSaida, VisorTextoSaida, realceSaida, texto, saidaGerada_.unidadesUtf16(),
                 EsquemaRealce::sql(), progresso);
    memoSaidaEditado_ = false;
}

GridDados TFPrincipal::prepararSaidaExcel(const SaidaGerada &linhas,
                                          const std::function<void(const ReceptorCampos &)> &gerar,
                                          const std::function<void(int)> &progresso)
{
    // Filling the grid takes most of the time, writing "abc.csv" the rest.
    GridDados grade;
    const std::size_t total = std::max<std::size_t>(1, linhas.linhas());
    std::size_t feitas = 0;
    PreencherGradeSaida(grade, [&](const ReceptorCampos &receptor) {
        gerar([&](const std::vector<std::string> &campos) {
            if (progresso && feitas % 4096 == 0)
                progresso(int(std::min(feitas, total) * 700 / total));
            ++feitas;
            receptor(campos);
        });
    });
    // The grid stays on show, and a save reads it again: it gives back the room it grew into.
    grade.ajustarAoConteudo();
    GravarArquivoTexto(CaminhoNosDocumentos(ArquivoSaida::Intermediario), linhas, [&progresso](int porMil) {
        if (progresso)
            progresso(700 + porMil * 3 / 10);
    });
    return grade;
}

void TFPrincipal::trocarGradeSaida(GridDados &nova)
{
    {
        AtualizacaoSuspensa suspensa(*modeloSaida_);
        gradeSaida_ = std::move(nova);
    }
    RegrasLayout::ajustarColunasAoConteudo(TMSFNCSpreadGridSaida);
}

void TFPrincipal::preencherGradeSaidaExcel(const std::function<void(const ReceptorCampos &)> &gerar)
{
    GridDados grade = prepararSaidaExcel(saidaGerada_, gerar, {});
    trocarGradeSaida(grade);
}

void TFPrincipal::limparSaida()
{
    limparSaidaTexto();
    TreeViewSaida->clear();
}

void TFPrincipal::mostrarSaidaDaExecucao(SaidaGerada *linhas, GridDados *gradeExcel, IndicadorProgresso &progresso)
{
    limparSaida();
    if (!linhas)
        return;
    progresso(550);
    saidaGerada_ = std::move(*linhas);
    mostrarSaidaNoMemo([&progresso](int porMil) { progresso(550 + porMil * 45 / 100); });
    if (gradeExcel)
        trocarGradeSaida(*gradeExcel);
    saidaParaSalvar_ = true;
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
    // The input grid is only read: the plan takes its records one by one. The new output is
    // made aside and takes the place of the one shown only once complete: until then
    // "Cancelar" leaves the window and the files as they were.
    bool limpar = false; // a failure once the lines are made leaves no output to save
    QString falha;
    {
        IndicadorProgresso progresso(statusBar(), QStringLiteral("Processando"), true);
        falha = FalhaDoPasso([&] {
            const PlanoMapeamento plano(NomesDaGrade(gradeEntrada_), tabelaConfig_);
            const EntradaPlano entrada{gradeEntrada_, plano, CheckBoxSemCabecalho->isChecked()};
            const bool linhas = formatoDeLinhas(EstadoTrabalho::FormatoArquivoSaida);
            const bool excel = parametros.FormatoSaida == FormatoSaida::Excel;
            SaidaGerada gerada;
            GridDados gradeExcel;
            try {
                progresso(0);
                if (linhas)
                    GerarLinhasDoPlano(
                        parametros, tabelaConfig_, entrada,
                        [&gerada](std::string_view linha) { gerada.acrescentar(linha); },
                        [&progresso, excel](int porMil) { progresso(porMil * (excel ? 300 : 550) / 1000); });
                limpar = true;
                if (linhas && excel)
                    gradeExcel = prepararSaidaExcel(
                        gerada,
                        [&](const ReceptorCampos &receptor) {
                            GerarCamposDoPlano(parametros, tabelaConfig_, entrada, receptor);
                        },
                        [&progresso](int porMil) { progresso(300 + porMil * 250 / 1000); });
            } catch (const OperacaoCancelada &) {
                limpar = false;
                return;
            }
            progresso.encerrarCancelamento();
            mostrarSaidaDaExecucao(linhas ? &gerada : nullptr, excel ? &gradeExcel : nullptr, progresso);
            relatarMovimento();
        });
    }
    DevolverMemoriaLivre();
    if (!falha.isNull()) {
        if (limpar)
            limparSaida();
        dialogos_.erro(falha);
    }
}

// Every run is reported to the user service for the signed-in user. Its reply says
// nothing; a failure is shown and the run goes on: the message says that the output is
// there all the same. Without a sign-in (the window used on its own, as by the tests)
// there is no one to report for.
void TFPrincipal::relatarMovimento()
{
    if (EmailLogin.isEmpty())
        return;
    EnviarAoServicoUsuario(
        MensagemMovimento(EmailLogin, EstadoTrabalho::FormatoArquivoEntrada, EstadoTrabalho::FormatoArquivoSaida),
        dialogos_,
        QStringLiteral("O arquivo foi processado, mas o registro do processamento não chegou ao serviço de usuários: "));
}

QString TFPrincipal::caminhoParaSalvar()
{
    if (EstadoTrabalho::FormatoArquivoEntrada.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Nenhum arquivo para entrada foi selecionado."));
        return {};
    }
    const QString formato = EstadoTrabalho::FormatoArquivoSaida;
    if (formato.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Nenhum arquivo para saída foi selecionado."));
        return {};
    }
    const std::optional<FormatoSaida> tipo = FormatoSaidaDoCodigo(formato);
    const QString caminho = tipo ? ArquivoDoFormato(*tipo) : QString();
    if (caminho.isEmpty()) {
        dialogos_.aviso(
            QStringLiteral("A saída %1 é gerada só para visualização e não é gravada em arquivo.").arg(formato));
        return {};
    }
    const bool excel = formato == QLatin1String("EXCEL");
    // A run that failed leaves nothing to save; what the user typed into the memo is his.
    if (!saidaParaSalvar_ && (excel || !memoSaidaEditado_ || TMSFMXMemoTextoSaida->document()->isEmpty())) {
        dialogos_.aviso(QStringLiteral("Nenhuma saída para salvar. Processe o arquivo primeiro."));
        return {};
    }
    return caminho;
}

void TFPrincipal::BotaoSalvarArquivoGratisClick()
{
    if (const QString caminho = caminhoParaSalvar(); !caminho.isEmpty())
        salvarNoCaminho(caminho);
}

void TFPrincipal::BotaoSalvarXlsxClick()
{
    if (EstadoTrabalho::FormatoArquivoSaida != QLatin1String("EXCEL") || !saidaParaSalvar_) {
        dialogos_.aviso(QStringLiteral("Nenhuma saída para salvar. Processe o arquivo primeiro."));
        return;
    }
    salvarNoCaminho(CaminhoNosDocumentos(QStringLiteral("SaidaExcel.xlsx")));
}

void TFPrincipal::salvarTexto(const QString &caminho)
{
    // What the memo shows, unless it still holds the generated lines untouched; it takes
    // the place of the lines once saved.
    SaidaGerada doMemo;
    if (memoSaidaEditado_) {
        const QString texto = TMSFMXMemoTextoSaida->toPlainText();
        if (!texto.isEmpty())
            for (const QString &linha : texto.split(QLatin1Char('\n')))
                doMemo.acrescentar(linha.toStdString());
    }
    bool utf8 = false;
    {
        IndicadorProgresso progresso(statusBar(), QStringLiteral("Salvando"), true);
        try {
            utf8 = GravarArquivoTexto(caminho, memoSaidaEditado_ ? doMemo : saidaGerada_,
                                      [&progresso](int porMil) { progresso(porMil); });
        } catch (const OperacaoCancelada &) {
            return; // the file being written is gone; an older one stays as it was
        }
    }
    if (memoSaidaEditado_) {
        saidaGerada_ = std::move(doMemo);
        memoSaidaEditado_ = false;
    }
    gravadosDesdeACarga_.insert(caminho);
    dialogos_.aviso(MensagemArquivoSalvo(caminho, utf8));
}

void TFPrincipal::salvarExcel(const QString &caminho)
{
    const bool emXlsx = CaminhoXlsx(caminho);
    const auto gravar = [this, caminho, emXlsx] {
        QStringList nomes;
        bool cancelada = false;
        // An .xls that exists gets new sheets; the message names them.
        const bool acrescimo = !emXlsx && ExisteNoCaminho(caminho);
        const QString falha = FalhaDoPasso([&] {
            const bool incluirCampos = CheckBoxIncluirCampos->isChecked();
            IndicadorProgresso progresso(statusBar(), QStringLiteral("Salvando"), true);
            const auto porFolha = [&progresso](int folha, int folhas, int porMil) {
                progresso.definirTexto(folhas > 1 ? QStringLiteral("Salvando planilha %1 de %2").arg(folha).arg(folhas)
                                                  : QStringLiteral("Salvando"));
                progresso(porMil);
            };
            try {
                nomes = emXlsx ? GravarGradeEmFolhasXlsx(caminho, gradeSaida_, incluirCampos, porFolha)
                               : GravarGradeEmFolhas(caminho, gradeSaida_, incluirCampos, porFolha);
            } catch (const OperacaoCancelada &) {
                cancelada = true; // the file being written is gone; an older one stays as it was
            }
        });
        if (!falha.isNull())
            dialogos_.erro(falha);
        else if (!cancelada) {
            gravadosDesdeACarga_.insert(caminho);
            dialogos_.aviso(acrescimo ? MensagemPlanilhasAcrescentadas(caminho, nomes)
                                      : MensagemArquivoSalvo(caminho, false, nomes));
        }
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
    limparSaida();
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
    // Checked before the grid is touched: a stored index that names no item, a mapping
    // that does not fit the input and SQL output without a table name stop the run.
    const OpcoesDoTemplate opcoes = LerOpcoesDoTemplate(modelo);
    if (!opcoes.recusa.isEmpty()) {
        dialogos_.erro(opcoes.recusa);
        return;
    }
    if (ContarCamposConfigurados(NomesDaGrade(gradeEntrada_), tabelaConfig_) != tabelaConfig_.linhasMapeamento()) {
        dialogos_.aviso(QStringLiteral("Devolve mensagem do servidor informando que arquivo não tem a mesma "
                                       "quantidade de colunas do template"));
        return;
    }
    ParametrosSaida parametros = opcoes.parametros;
    const QString formato = EstadoTrabalho::FormatoArquivoSaida;
    parametros.FormatoSaida = FormatoSaidaDoCodigo(formato).value_or(FormatoSaida::Texto);
    if (const QString recusa = RecusaDosParametros(parametros); !recusa.isNull()) {
        dialogos_.aviso(recusa);
        return;
    }
    // The lines come from the plan, record by record, as in every other run; the input grid
    // is then reshaped for the eye. Both are made aside and take their places only once
    // complete, so "Cancelar" leaves the window and the files as they were.
    bool limpar = false; // a failure once the lines are made leaves no output to save
    QString falha;
    {
        IndicadorProgresso progresso(statusBar(), QStringLiteral("Processando"), true);
        falha = FalhaDoPasso([&] {
            const bool linhas = formatoDeLinhas(formato);
            const bool excel = parametros.FormatoSaida == FormatoSaida::Excel;
            GridDados remodelada;
            SaidaGerada gerada;
            GridDados gradeExcel;
            try {
                // The staging file for EXCEL output is written last: a stop before it keeps
                // the one there.
                remodelada = GradeRemodelada(gradeEntrada_, tabelaConfig_, false, VarianteFormatacao::Constante,
                                             [&progresso](int porMil) { progresso(porMil / 5); });
                progresso(200);
                if (linhas) {
                    const PlanoMapeamento plano(NomesDaGrade(gradeEntrada_), tabelaConfig_);
                    const EntradaPlano entrada{gradeEntrada_, plano, false};
                    GerarLinhasDoPlano(
                        parametros, tabelaConfig_, entrada,
                        [&gerada](std::string_view linha) { gerada.acrescentar(linha); },
                        [&progresso, excel](int porMil) { progresso(200 + porMil * (excel ? 200 : 350) / 1000); });
                    limpar = true;
                    if (excel)
                        gradeExcel = prepararSaidaExcel(
                            gerada,
                            [&](const ReceptorCampos &receptor) {
                                GerarCamposDoPlano(parametros, tabelaConfig_, entrada, receptor);
                            },
                            [&progresso](int porMil) { progresso(400 + porMil * 150 / 1000); });
                }
                limpar = true;
            } catch (const OperacaoCancelada &) {
                limpar = false;
                return;
            }
            progresso.encerrarCancelamento();
            {
                AtualizacaoSuspensa suspensa(*modeloEntrada_);
                gradeEntrada_ = std::move(remodelada);
            }
            mostrarSaidaDaExecucao(linhas ? &gerada : nullptr, excel ? &gradeExcel : nullptr, progresso);
            if (formato == QLatin1String("XML") || formato == QLatin1String("JSON")) {
                MontarArvoreSaida(parametros.Delimitador, modelo.NomeNoRaiz, TreeViewSaida, tabelaConfig_);
            }
        });
    }
    DevolverMemoriaLivre();
    if (!falha.isNull()) {
        if (limpar)
            limparSaida();
        dialogos_.erro(falha);
    }
}
