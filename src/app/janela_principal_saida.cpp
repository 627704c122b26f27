// The output format commands of the main window and the mapping table's commands.

#include "app/janela_principal.h"

#include "layout/config_dados_saida.h"
#include "entrada/erro_entrada.h"
#include "app/estado_trabalho.h"
#include "app/expansor.h"
#include "app/carga_memo.h"
#include "layout/mascara_formatacao.h"
#include "grade/modelo_grid_dados.h"
#include "app/modelo_tabela_mapeamento.h"
#include "app/regras_layout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

// Wires the mapping table view. The view and its viewport both send their events to the window's
// filter. Model rows are 0-based while the table's mapping rows are 1-based, so every row number
// passed on gets +1.
void TFPrincipal::ligarGradeConfig()
{
    QTableView *grade = GridConfigDadosSaida;
    grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->installEventFilter(this);
    grade->viewport()->installEventFilter(this);
    // Rows are reordered by dragging their header; the model moves the row itself.
    QHeaderView *linhas = grade->verticalHeader();
    linhas->setSectionsMovable(true);
    // Qt moves only the visual section. That move is undone under a signal blocker, so this
    // handler is not re-entered, and the model moves the data row instead, which keeps visual and
    // logical order the same. Dragging row 0 to position 2 calls moverLinha(1, 3).
    connect(linhas, &QHeaderView::sectionMoved, this, [this, linhas](int, int de, int para) {
        {
            const QSignalBlocker bloqueio(linhas);
            linhas->moveSection(para, de);
        }
        modeloConfig_->moverLinha(de + 1, para + 1);
    });
    // Widths the user drags are stored in the table, so later reloads and refits keep them.
    connect(grade->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int coluna, int, int largura) { tabelaConfig_.setLargura(coluna, largura); });
    // Keeps EstadoTrabalho::LinhaSelecionadaConfig as a 1-based row; deletion reads it from there.
    connect(grade->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &atual) {
        if (atual.isValid())
            GridConfigDadosSaidaSelectCell(atual.column(), atual.row() + 1);
    });
    connect(modeloConfig_, &ModeloTabelaMapeamento::celulaEditada, this,
            &TFPrincipal::GridConfigDadosSaidaCellEditDone);
    connect(ButtonInsertRow, &QPushButton::clicked, this, &TFPrincipal::ButtonInsertRowClick);
    connect(ButtonDeleteRow, &QPushButton::clicked, this, &TFPrincipal::ButtonDeleteRowClick);
    aplicarLargurasConfig();
}

// Takes widths and titles from the table, with row 0 holding the titles. RegrasLayout decides
// which columns need two-line titles, and those columns get a wrapped title; the others get an
// empty string. The static guard is shared by every call, so a call made during a fit returns at
// once.
void TFPrincipal::aplicarLargurasConfig()
{
    // Fitting the header may change its height, and so the view's: that comes back here.
    static bool emCurso = false;
    if (emCurso)
        return;
    emCurso = true;
    QList<int> larguras;
    QStringList titulos;
    for (int c = 0; c < tabelaConfig_.columnCount(); ++c) {
        larguras << int(tabelaConfig_.largura(c));
        titulos << tabelaConfig_.celula(c, 0);
    }
    const RegrasLayout::EncaixeCabecalho encaixe =
        RegrasLayout::encaixarColunas(GridConfigDadosSaida, larguras, titulos);
    const QFontMetrics metricas(GridConfigDadosSaida->horizontalHeader()->font());
    QStringList exibidos;
    for (int c = 0; c < titulos.size(); ++c)
        exibidos << (encaixe.duasLinhas.value(c) ? RegrasLayout::tituloEmDuasLinhas(titulos[c], metricas) : QString());
    modeloConfig_->definirTitulosExibidos(exibidos);
    // updateGeometries is a protected slot of the view. It is called through the meta-object so
    // the header is measured again for the new titles.
    QMetaObject::invokeMethod(GridConfigDadosSaida, "updateGeometries");
    emCurso = false;
}

void TFPrincipal::MontarConfigDadosSaida()
{
    // The flag is set before the rebuild. executarSaida and the completion in lerComRegistros both
    // check it.
    EstadoTrabalho::ConfigMontada = true;
    ::MontarConfigDadosSaida(tabelaConfig_, EstadoTrabalho::FormatoArquivoEntrada.isEmpty() ? nullptr : &gradeEntrada_);
    modeloConfig_->recarregar();
    aplicarLargurasConfig();
}

void TFPrincipal::definirTabelaConfig(const TabelaMapeamento &tabela)
{
    tabelaConfig_ = tabela;
    modeloConfig_->recarregar();
    aplicarLargurasConfig();
}

void TFPrincipal::ButtonInsertRowClick()
{
    dialogos_.perguntar(QStringLiteral("Você deseja inserir uma nova linha na grid?"),
                        [this](Resposta r) { InserirLinha(r); });
}

void TFPrincipal::InserirLinha(Resposta AResult)
{
    if (AResult != Resposta::Sim)
        return;
    InserirLinhaNova(tabelaConfig_);
    modeloConfig_->recarregar();
}

void TFPrincipal::ButtonDeleteRowClick()
{
    // After the last rows were deleted the selected row may no longer exist: nothing to
    // delete there, and no other row is touched.
    const int linha = EstadoTrabalho::LinhaSelecionadaConfig;
    // Valid rows are 1 to linhasMapeamento(), and 0 means nothing is selected. The same test is
    // repeated when the answer arrives, because the row is read again from EstadoTrabalho.
    if (linha <= 0 || linha > tabelaConfig_.linhasMapeamento()) {
        dialogos_.aviso(QStringLiteral("Selecione uma linha para excluir."));
        return;
    }
    dialogos_.perguntar(QStringLiteral("Você deseja excluir a linha selecionada?"),
                        [this](Resposta r) { ExcluirLinha(r); });
}

void TFPrincipal::ExcluirLinha(Resposta AResult)
{
    const int linha = EstadoTrabalho::LinhaSelecionadaConfig;
    if (AResult != Resposta::Sim || linha <= 0 || linha > tabelaConfig_.linhasMapeamento())
        return;
    tabelaConfig_.excluirLinha(linha);
    modeloConfig_->recarregar();
}

void TFPrincipal::GridConfigDadosSaidaSelectCell(int, int ARow) { EstadoTrabalho::LinhaSelecionadaConfig = ARow; }

// Consumes only Delete, which starts the same confirmation as the button; every other key returns
// false and goes on to the grid.
bool TFPrincipal::GridConfigDadosSaidaKeyDown(QKeyEvent *evento)
{
    // While a cell is being edited its editor gets the keys, not the grid.
    if (evento->key() != Qt::Key_Delete)
        return false;
    ButtonDeleteRowClick();
    return true;
}

void TFPrincipal::GridConfigDadosSaidaCellEditDone(int ACol, int ARow)
{
    // Only an edited Formatacao cell recomputes the Saida cell of its row. ARow is 1-based, hence
    // ARow - 1 for the model index.
    if (ACol != ColunaConfig::Formatacao)
        return;
    try {
        tabelaConfig_.setCelula(ColunaConfig::Saida, ARow, SaidaDaLinha(tabelaConfig_, ARow));
        const QModelIndex saida = modeloConfig_->index(ARow - 1, ColunaConfig::Saida);
        emit modeloConfig_->dataChanged(saida, saida);
    } catch (const ErroFormatacao &erro) {
        dialogos_.erro(erro.mensagem());
    }
}

void TFPrincipal::mostrarOpcao(QWidget *controle, bool visivel) { controle->setVisible(visivel); }

void TFPrincipal::ButtonSaidaTextClick() { executarSaida(QStringLiteral("TEXT"), QStringLiteral("Text")); }
void TFPrincipal::ButtonSaidaExcelClick() { executarSaida(QStringLiteral("EXCEL"), QStringLiteral("Excel")); }
void TFPrincipal::ButtonSaidaSqlClick() { executarSaida(QStringLiteral("SQL"), QStringLiteral("SQL")); }
void TFPrincipal::ButtonSaidaJsonClick() { dialogos_.aviso(QStringLiteral("Em breve. Aguarde!")); }
void TFPrincipal::ButtonSaidaXmlClick() { dialogos_.aviso(QStringLiteral("Em breve. Aguarde!")); }

// Needs an input file. For Excel it shows the spreadsheet page, cleared to 5x5 with A1 labels;
// other formats show the cleared text memo. It builds the mapping table if it is not built yet,
// records the output format, and sets which options are visible.
void TFPrincipal::executarSaida(const QString &formato, const QString &rotulo)
{
    if (EstadoTrabalho::FormatoArquivoEntrada.isEmpty()) {
        dialogos_.aviso(QStringLiteral("Nenhum arquivo para entrada foi selecionado."));
        return;
    }
    const bool excel = formato == QLatin1String("EXCEL");
    pilhaSaida->setCurrentWidget(excel ? static_cast<QWidget *>(TMSFNCSpreadGridSaida) : TMSFMXMemoTextoSaida);
    LayoutTreeViewSaida->setVisible(false);
    if (excel) {
        // Updates to the output model stay suspended until the end of this block.
        AtualizacaoSuspensa suspensa(*modeloSaida_);
        gradeSaida_.usarRotulosA1();
        gradeSaida_.setRowCount(5);
        gradeSaida_.setColumnCount(5);
        gradeSaida_.limparCelulasNaoFixas();
        saidaParaSalvar_ = false;
    } else {
        limparSaidaTexto();
    }
    if (!EstadoTrabalho::ConfigMontada)
        MontarConfigDadosSaida();
    ExpanderDadosSaida->setTitulo(QStringLiteral("Formato do Arquivo de Saída [%1]").arg(rotulo));
    EstadoTrabalho::FormatoArquivoSaida = formato;
    BotaoSalvarXlsx->setVisible(formato == QLatin1String("EXCEL"));
    const bool sql = formato == QLatin1String("SQL");
    // Under SQL the visibility of CheckBoxIncluirCampos is left as it was; the separator is shown
    // for every format.
    if (!sql)
        mostrarOpcao(CheckBoxIncluirCampos, true);
    mostrarOpcao(EditNomeTabela, sql);
    if (sql)
        EditNomeTabela->setPlaceholderText(QStringLiteral("Nome da Tabela"));
    mostrarOpcao(ComboBoxSeparador, true);
}

// Resets the memo and viewer, the generated output, and the edited and to-save flags, so nothing
// stale is saved.
void TFPrincipal::limparSaidaTexto()
{
    limparTexto(TMSFMXMemoTextoSaida, VisorTextoSaida); // the viewer reads the lines until then
    saidaGerada_.limpar();
    memoSaidaEditado_ = false;
    saidaParaSalvar_ = false;
}
