// "Processar Arquivo", "Salvar Arquivo" and the preview of the main window.

#include "app/janela_principal.h"

#include "app/carga_memo.h"
#include "app/chamada_usuario.h"
#include "nucleo/erro.h"
#include "processamento/erro_processamento.h"
#include "xls/erro_xls.h"
#include "nucleo/nome_em_bytes.h"
#include "xlsx/escritor_xlsx.h"
#include "app/estado_trabalho.h"
#include "entrada/formato_entrada.h"
#include "processamento/execucao_grade.h"
#include "processamento/plano_mapeamento.h"
#include "entrada/pasta_documentos.h"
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
#include <atomic>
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

void TFPrincipal::mostrarSaidaNoMemo()
{
    // A memo that shows the output cut, or the viewer in its place, is read-only: saving
    // takes the generated lines.
    const BlocosTexto texto{saidaGerada_.blocos(),
                            [this](std::size_t k, std::string &buffer) { return saidaGerada_.pedaco(k, buffer); }};
    mostrarTexto(TMSFMXMemoTextoSaida, VisorTextoSaida, realceSaida, texto, saidaGerada_.unidadesUtf16(),
                 EsquemaRealce::sql());
    memoSaidaEditado_ = false;
}

void TFPrincipal::trocarGradeSaida(GridDados &nova)
{
    {
        AtualizacaoSuspensa suspensa(*modeloSaida_);
        gradeSaida_ = std::move(nova);
    }
    RegrasLayout::ajustarColunasAoConteudo(TMSFNCSpreadGridSaida);
}

void TFPrincipal::limparSaida()
{
    limparSaidaTexto();
    TreeViewSaida->clear();
}

void TFPrincipal::mostrarSaidaDaExecucao(SaidaGerada *linhas, GridDados *gradeExcel)
{
    limparSaida();
    if (!linhas)
        return;
    saidaGerada_ = std::move(*linhas);
    mostrarSaidaNoMemo();
    if (gradeExcel)
        trocarGradeSaida(*gradeExcel);
    saidaParaSalvar_ = true;
}

// The run on the worker: the input grid only read, the new output made aside (and, with
// a template, the input grid reshaped aside); all of it takes the place of what the window
// shows only once complete, so "Cancelar" or a failure leaves the window and the files as
// they were. EXCEL output fills the output grid with the values in the same pass as the
// lines, and "abc.csv" is written last.
void TFPrincipal::executarProcessamento(const ParametrosSaida &parametros, bool semCabecalho, bool remodelar,
                                        std::function<void()> depois)
{
    const bool linhas = formatoDeLinhas(EstadoTrabalho::FormatoArquivoSaida);
    const bool excel = linhas && parametros.FormatoSaida == FormatoSaida::Excel;
    // A failure once the lines are made (the staging file) leaves no output to save.
    const auto linhasFeitas = std::make_shared<std::atomic<bool>>(false);
    const auto tarefa = [this, parametros, semCabecalho, remodelar, linhas, excel, depois,
                         linhasFeitas](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
        const std::stop_token parada = andamento.controle().parada;
        const int inicioLinhas = remodelar ? 200 : 0, fimLinhas = excel ? 800 : 1000;
        auto remodelada = std::make_shared<GridDados>();
        auto gerada = std::make_shared<SaidaGerada>();
        auto gradeExcel = std::make_shared<GridDados>();
        if (remodelar)
            *remodelada = GradeRemodelada(gradeEntrada_, tabelaConfig_, false, VarianteFormatacao::Constante,
                                          andamento.faixa(0, inicioLinhas));
        if (linhas) {
            ExecutarGrade(gradeEntrada_, tabelaConfig_, parametros, semCabecalho,
                          {gerada.get(), excel ? gradeExcel.get() : nullptr},
                          {andamento.faixa(inicioLinhas, fimLinhas), parada});
            *linhasFeitas = true;
            // The staging file for EXCEL output is written last: a stop before it keeps the
            // one there.
            if (excel) {
                GravarArquivoTexto(CaminhoNosDocumentos(ArquivoSaida::Intermediario), *gerada,
                                   andamento.faixa(fimLinhas, 1000));
                andamento.semVolta();
            }
        }
        return [this, remodelar, linhas, excel, remodelada, gerada, gradeExcel, depois] {
            if (remodelar) {
                AtualizacaoSuspensa suspensa(*modeloEntrada_);
                gradeEntrada_ = std::move(*remodelada);
            }
            mostrarSaidaDaExecucao(linhas ? gerada.get() : nullptr, excel ? gradeExcel.get() : nullptr);
            if (depois)
                depois();
            DevolverMemoriaLivre();
        };
    };
    iniciarTrabalho(
        QStringLiteral("Processando"), tarefa,
        [this, linhasFeitas](const QString &falha) {
            if (*linhasFeitas)
                limparSaida();
            DevolverMemoriaLivre();
            dialogos_.erro(falha);
        },
        [] { DevolverMemoriaLivre(); });
}

void TFPrincipal::BotaoProcessarArquivoGratisClick()
{
    if (trabalhando())
        return;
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
    executarProcessamento(parametros, CheckBoxSemCabecalho->isChecked(), false, [this] { relatarMovimento(); });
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
    const bool doMemo = memoSaidaEditado_;
    QStringList textoDoMemo;
    if (doMemo)
        if (const QString texto = TMSFMXMemoTextoSaida->toPlainText(); !texto.isEmpty())
            textoDoMemo = texto.split(QLatin1Char('\n'));
    // Written beside caminho by the worker and put in its place once complete: "Cancelar"
    // leaves no file, and an older one stays as it was.
    iniciarTrabalho(
        QStringLiteral("Salvando"),
        [this, caminho, doMemo, textoDoMemo](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
            auto linhas = std::make_shared<SaidaGerada>();
            for (const QString &linha : textoDoMemo)
                linhas->acrescentar(linha.toStdString());
            const bool utf8 = GravarArquivoTexto(caminho, doMemo ? *linhas : saidaGerada_, andamento.controle().progresso);
            andamento.semVolta();
            return [this, caminho, doMemo, linhas, utf8] {
                if (doMemo) {
                    saidaGerada_ = std::move(*linhas);
                    memoSaidaEditado_ = false;
                }
                gravadosDesdeACarga_.insert(caminho);
                dialogos_.aviso(MensagemArquivoSalvo(caminho, utf8));
            };
        },
        [this](const QString &falha) { dialogos_.erro(falha); });
}

void TFPrincipal::salvarExcel(const QString &caminho)
{
    const bool emXlsx = CaminhoXlsx(caminho);
    const auto gravar = [this, caminho, emXlsx] {
        // An .xls that exists gets new sheets; the message names them.
        const bool acrescimo = !emXlsx && ExisteNoCaminho(caminho);
        const bool incluirCampos = CheckBoxIncluirCampos->isChecked();
        iniciarTrabalho(
            QStringLiteral("Salvando"),
            [this, caminho, emXlsx, acrescimo, incluirCampos](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
                const auto porFolha = [&andamento](int folha, int folhas, int porMil) {
                    andamento.definirTexto(folhas > 1
                                               ? QStringLiteral("Salvando planilha %1 de %2").arg(folha).arg(folhas)
                                               : QStringLiteral("Salvando"));
                    andamento.controle().informar(porMil);
                };
                // A stop leaves no file being written; an older one stays as it was. The
                // workbook's failures are the file's: told as a failed write.
                QStringList nomes;
                try {
                    nomes = emXlsx ? GravarGradeEmFolhasXlsx(caminho, gradeSaida_, incluirCampos, porFolha)
                                   : GravarGradeEmFolhas(caminho, gradeSaida_, incluirCampos, porFolha);
                } catch (const xls::ErroXls &erro) {
                    throw ErroGravacao(erro.mensagem());
                }
                andamento.semVolta();
                return [this, caminho, acrescimo, nomes] {
                    gravadosDesdeACarga_.insert(caminho);
                    dialogos_.aviso(acrescimo ? MensagemPlanilhasAcrescentadas(caminho, nomes)
                                              : MensagemArquivoSalvo(caminho, false, nomes));
                };
            },
            [this](const QString &falha) { dialogos_.erro(falha); });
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
    if (trabalhando())
        return;
    limparSaida();
    const ParametrosSaida parametros = parametrosDaBarra();
    const QString formato = EstadoTrabalho::FormatoArquivoSaida;
    if (formatoDeLinhas(formato)) {
        const QString falha = FalhaDoPasso([&] {
            // The mapping table's samples as one record, through the run every output takes:
            // the line shown is the line a run of that record makes. One record: made at once.
            SaidaGerada linhas;
            GridDados gradeExcel;
            const bool excel = formato == QLatin1String("EXCEL");
            ExecutarGrade(GradeDaAmostra(tabelaConfig_), tabelaConfig_, parametros, false,
                          {&linhas, excel ? &gradeExcel : nullptr});
            mostrarSaidaDaExecucao(&linhas, excel ? &gradeExcel : nullptr);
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
    if (trabalhando())
        return;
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
    // is then reshaped for the eye.
    const QString noRaiz = modelo.NomeNoRaiz;
    executarProcessamento(parametros, false, true, [this, formato, parametros, noRaiz] {
        if (formato == QLatin1String("XML") || formato == QLatin1String("JSON"))
            MontarArvoreSaida(parametros.Delimitador, noRaiz, TreeViewSaida, tabelaConfig_);
    });
}
