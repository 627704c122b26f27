#pragma once
// The main window: input panel on the left, output panel on the right, the main toolbar
// above and the status bar below. Commands of the input panel are in
// janela_principal_entrada.cpp.

#include "app/dialogos.h"
#include "app/trabalho_janela.h"
#include "processamento/gerador_saida.h"
#include "grade/grid_dados.h"
#include "layout/tabela_mapeamento.h"
#include "processamento/texto_saida.h"
#include "entrada/formato_entrada.h"
#include "entrada/leitor_xml.h"
#include "entrada/registros_aninhados.h"
#include "entrada/leitura_texto.h"
#include "templates/template_vo.h"

#include <QMainWindow>
#include <QSize>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class BarraFormatos;
struct OpcoesDoTemplate;
class ClienteTabelaTemplate;
class Expansor;
class ModeloArvoreXml;
class BarraRegistros;
class ModeloArvoreJson;
class ModeloGridDados;
class ModeloTabelaMapeamento;
class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolBar;
class QTreeView;
class QTreeWidget;
class RealceSintaxe;
class VisorTexto;

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(Dialogos &dialogos, QWidget *parent = nullptr);
    ~TFPrincipal() override;

    // Data of the window.
    QString EmailLogin;
    QStringList SLDadosItemSelecionadoTreviewXML;

    GridDados &gradeEntrada() { return gradeEntrada_; }
    GridDados &gradeSaida() { return gradeSaida_; }
    TabelaMapeamento &tabelaConfig() { return tabelaConfig_; }

    // Regions, named as the rest of the program refers to them.
    QToolBar *TMSFNCToolBar1;
    QToolBar *BarraTemplates; // a row of its own, shown with the template commands
    QAction *BotaoAbrirTemplate, *BotaoSalvarTemplate, *BotaoFecharTemplate, *BotaoProcessarArquivo,
        *TMSFNCToolBarButton1,
        *TMSFNCToolBarButton2, *TMSFNCToolBarButton3, *BotaoProcessarArquivoGratis, *BotaoSalvarArquivoGratis;
    QAction *BotaoSalvarXlsx; // shown for the EXCEL output
    QAction *BotaoSalvarComo; // "Salvar como…" (Ctrl+Shift+S)
    QCheckBox *CheckBoxExibirPanelEntrada, *CheckBoxExibirPanelSaida;
    QLabel *LabelLayoutAberto;
    QWidget *LayoutPrincipal;
    QWidget *SplitterVertical;
    QWidget *PanelEntrada, *PanelSaida;
    QSplitter *SplitterHorizontalEntrada, *SplitterHorizontalSaida;
    Expansor *ExpanderConfigEntrada, *ExpanderDadosEntrada, *ExpanderConfigSaida, *ExpanderDadosSaida;
    QPlainTextEdit *TMSFMXMemoTextoEntrada, *TMSFMXMemoTextoSaida;
    // In the memo's place for a text too big for it.
    VisorTexto *VisorTextoEntrada, *VisorTextoSaida;
    QStackedWidget *pilhaEntrada, *pilhaSaida;
    QWidget *LayoutGridEntrada, *LayoutTreeViewJSONEntrada, *LayoutTreeViewXMLEntrada;
    QTableView *TMSFNCSpreadGridEntrada, *TMSFNCSpreadGridSaida, *GridConfigDadosSaida;
    QTreeView *FMXJsonTreeViewEntrada, *TreeViewXMLEntrada;
    QTreeWidget *TreeViewSaida;
    QWidget *LayoutTreeViewSaida;
    BarraFormatos *PanelBotoesEntrada, *PanelBotoesSaida;
    QWidget *TMSFNCToolBarOpcoesSaida; // the output options, in as many rows as the width needs
    QAction *BotaoVisualizarTextoSaida;
    QCheckBox *CheckBoxIncluirCampos, *CheckBoxSemCabecalho;
    QLineEdit *EditNomeTabela;
    QComboBox *ComboBoxSeparador, *ComboBoxDelimitador;
    QPushButton *ButtonInsertRow, *ButtonDeleteRow;
    QComboBox *ComboBoxCodificacao; // encoding of the text files loaded
    RealceSintaxe *realceEntrada, *realceSaida;

    // Layout rules.
    void AdjustButtons();
    void FormResize();
    void PanelSaidaResize();
    void SplitterVerticalDragEnd();
    void CheckBoxExibirPanelEntradaChange();
    void CheckBoxExibirPanelSaidaChange();

    // Input commands.
    // Loads a file named on the command line as the input button of the format its
    // extension suggests would.
    void AbrirArquivo(const QString &arquivo);
    void ButtonEntradaTextClick();
    void ButtonEntradaExcelClick();
    void ButtonEntradaSqlClick();
    void ButtonEntradaJsonClick();
    void ButtonEntradaXmlClick();

    // Output format commands and the mapping table (janela_principal_saida.cpp).
    void ButtonSaidaTextClick();
    void ButtonSaidaExcelClick();
    void ButtonSaidaSqlClick();
    void ButtonSaidaJsonClick();
    void ButtonSaidaXmlClick();
    void MontarConfigDadosSaida();
    // Replaces the whole mapping table (captions and widths included), as opening a
    // stored layout does.
    void definirTabelaConfig(const TabelaMapeamento &tabela);
    void ButtonInsertRowClick();
    void InserirLinha(Resposta AResult);
    void ButtonDeleteRowClick();
    void ExcluirLinha(Resposta AResult);
    void GridConfigDadosSaidaSelectCell(int ACol, int ARow);
    void GridConfigDadosSaidaCellEditDone(int ACol, int ARow);

    // Processing, saving and the preview (janela_principal_processamento.cpp).
    void BotaoProcessarArquivoGratisClick();
    void BotaoProcessarArquivoClick();
    void BotaoSalvarArquivoGratisClick();
    void BotaoSalvarXlsxClick(); // the EXCEL output as a new SaidaExcel.xlsx in the documents folder
    void BotaoSalvarComoClick(); // "Salvar como…": the output under a name the user chooses
    void BotaoVisualizarTextoSaidaClick();
    void MontarArvoreSaida(const QString &Delimitador, const QString &NomeRaiz, QTreeWidget *Arvore,
                           const TabelaMapeamento &GridConfig);
    // An item of the XML tree was clicked: SLDadosItemSelecionadoTreviewXML gets the texts
    // of its children.
    void TreeViewItemClick(const QModelIndex &item);
    // The grid filled again from the JSON memo's text.
    // avisar: show the load's notices (not when the grid is only restored after a run).
    void CopiaJsonParaGrid(bool avisar = true);

    // Nested XML and JSON (janela_principal_registros.cpp): the grid's records come from
    // the path chosen on the input tree, with the fields carried to each.
    void UsarComoRegistroClick();
    void LevarParaCadaRegistroClick();
    void RegistrosSimplesClick();
    const RegistrosAninhados &registrosEntrada() const { return registrosEntrada_; }
    // Reads the input grid again by registros on the worker, under the bar and "Cancelar";
    // a failure (told) or a stop leaves the grid, the mapping table and the choice as they
    // were.
    void aplicarRegistros(const RegistrosAninhados &registros);
    // Whether modelo keeps a record path for a file of format codigoFormato at caminho.
    static bool templateLeRegistros(const TTemplateVO &modelo, const QString &codigoFormato, const QString &caminho);
    // The file caminho in the format codigoFormato read by the record path the template
    // keeps, on any thread, so a run by the template sees the records it was made for: what
    // puts it in the window (or tells why it failed), or nothing when the template keeps no
    // record path for that format.
    TrabalhoJanela::Conclusao releituraDoTemplate(const TTemplateVO &modelo, const QString &codigoFormato,
                                                  const QString &caminho, const FuncaoProgresso &progresso);

    // Templates (janela_principal_templates.cpp).
    std::optional<TTemplateVO> ObjetoTemplate; // the template the window works with
    void BotaoSalvarTemplateClick();
    void SalvarTemplate(Resposta AResult);
    void BotaoAbrirTemplateClick();
    // "Fechar Template": the open template is put aside and the window works locally again.
    void BotaoFecharTemplateClick();
    // The client of the template table, connected on first use.
    ClienteTabelaTemplate &ClientSQL_Template();

    // Keyboard use (janela_principal_teclado.cpp): F1 opens the user guide's window.
    void abrirGuiaUsuario();
    // Files on the server's events (janela_principal_eventos.cpp): "Enviar Arquivo" sends a
    // file for the open template, "Baixar Resultado" fetches the latest result into the
    // documents folder and the output memo, "Arquivos no Servidor" lists what the server
    // keeps and downloads any of them.
    qint64 FBytesToTransfer = 0; // size of the last file sent
    void UploadClick();
    void DownloadClick();
    void FileListClick();

    // Long work runs on the window's worker (janela_principal_trabalho.cpp); meanwhile the
    // commands that change the data are disabled.
    bool trabalhando() const;
    // Waits, the events going on, until the work running ends and its results are in the
    // window (for a caller that drives the window as a script: benchmarks).
    void aguardarTrabalho();
    TrabalhoJanela &trabalho() { return *trabalho_; }

    int larguraPanelEntrada() const;
    int alturaConfigEntrada() const { return alturaConfigEntrada_; }

protected:
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void FormCreate();
    void ligarTrabalho();
    void bloquearComandos(bool bloquear);
    // Starts tarefa on the worker (refused while other work runs); aoFalhar gets the
    // failure's text on the window's thread, aoCancelar runs when the user cancelled.
    bool iniciarTrabalho(const QString &texto, TrabalhoJanela::Tarefa tarefa,
                         std::function<void(const QString &falha)> aoFalhar, std::function<void()> aoCancelar = {});
    void montarBarraPrincipal();
    void montarBarraStatus();
    void ligarTeclado();
    // janela_principal_codificacao.cpp
    QWidget *montarLinhaCodificacao(QWidget *pai);
    bool confirmarSeBinario(FormatoEntrada formato, const QString &arquivo);
    QWidget *montarPanelEntrada();
    QWidget *montarPanelSaida();
    void definirLarguraPanelEntrada(int largura);
    void definirAlturaConfigEntrada(int altura);

    // A format's load: the file read on the worker into new structures, without touching
    // the window, and what then puts them in it (empty when the load stops with the notice
    // instead); aviso is shown first.
    struct CargaPronta {
        std::function<void()> aplicar;
        QString aviso;
    };
    // The frame every input command shares; prepararEntrada does the format's own part.
    // Without `arquivo`, the user chooses the file.
    void executarEntrada(FormatoEntrada formato, const QString &arquivo = {});
    CargaPronta prepararEntrada(FormatoEntrada formato, const QString &caminho, QSize tamanhoAnterior,
                                AndamentoTrabalho &andamento);
    void mostrarVisaoEntrada(FormatoEntrada formato);
    void trocarGradeEntrada(GridDados &nova);
    CargaPronta prepararTexto(const QString &caminho, AndamentoTrabalho &andamento);
    CargaPronta prepararExcel(const QString &caminho, QSize tamanhoAnterior, AndamentoTrabalho &andamento);
    CargaPronta prepararSql(const QString &caminho, AndamentoTrabalho &andamento);
    CargaPronta prepararJson(const QString &caminho, AndamentoTrabalho &andamento);
    CargaPronta prepararXml(const QString &caminho, AndamentoTrabalho &andamento);
    void aplicarAparenciaGradeEntrada();

    void ligarGradeConfig();
    bool GridConfigDadosSaidaKeyDown(QKeyEvent *evento);
    void executarSaida(const QString &formato, const QString &rotulo);
    void mostrarOpcao(QWidget *controle, bool visivel);
    void aplicarLargurasConfig();
    ParametrosSaida parametrosDaBarra() const;
    void mostrarSaidaNoMemo();
    void limparSaidaTexto();
    void trocarGradeSaida(GridDados &nova);
    // A run's output, made aside, in place of the one shown: the lines in the memo and, for
    // EXCEL output, the output grid (no lines: the output is left empty).
    void mostrarSaidaDaExecucao(SaidaGerada *linhas, GridDados *gradeExcel);
    // The input grid run on the worker (reshaped too, with remodelar); depois runs once its
    // output is in the window.
    void executarProcessamento(const ParametrosSaida &parametros, bool semCabecalho, bool remodelar,
                               std::function<void()> depois);
    void limparSaida(); // the text and the tree of the output
    void relatarMovimento();
    // The path "Salvar Arquivo" writes, or an empty text after telling why nothing is to be saved.
    QString caminhoParaSalvar();
    // Saves the output at caminho, asking first when that replaces a file this window did
    // not write since the input was loaded.
    void salvarNoCaminho(const QString &caminho);
    void salvarTexto(const QString &caminho);
    void salvarExcel(const QString &caminho);

    void ligarComandosTemplate();
    // Puts an opened template into the window; refused, with a message, before anything
    // changes when its stored options index no item.
    // The template, unless its stored options are refused (then nothing changes), becomes
    // the open one, with its formats, options and mapping. One that keeps a record path for
    // the loaded input has it read first on the worker, and becomes the open one once that
    // read ended ("Cancelar": nothing changes).
    void aplicarTemplate(const TTemplateVO &modelo);
    // The rest of aplicarTemplate, on the window's thread: releitura (the input as read by
    // the template's record path, or nothing) put in, then the template's settings.
    void abrirTemplate(const TTemplateVO &modelo, const OpcoesDoTemplate &opcoes,
                       const TrabalhoJanela::Conclusao &releitura);
    void fecharTemplate();
    // After a load: the open template stays, its mapping kept, when the new input has its
    // fields; otherwise the user is told and it is closed. releitura: the input as read by
    // the template's record path on the load's worker (releituraDoTemplate), put in first.
    void manterTemplateNaCarga(const TrabalhoJanela::Conclusao &releitura);

    Dialogos &dialogos_;
    TrabalhoJanela *trabalho_ = nullptr;
    std::pair<bool, bool> memosSomenteLeitura_{false, false}; // before a work made them read-only
    std::shared_ptr<ClienteTabelaTemplate> clienteTemplates_;

    int alturaConfigEntrada_ = 0;
    GridDados gradeEntrada_, gradeSaida_;
    ModeloGridDados *modeloEntrada_, *modeloSaida_;
    TabelaMapeamento tabelaConfig_;
    ModeloTabelaMapeamento *modeloConfig_;
    // The lines in the output memo, as generated; the memo may show long lines cut.
    SaidaGerada saidaGerada_;
    // The user changed the output memo since the program last filled it.
    bool memoSaidaEditado_ = false;
    // The output shows what a run (or the preview) made, so a save has something to write.
    bool saidaParaSalvar_ = false;
    QSet<QString> gravadosDesdeACarga_; // files this window wrote since the input was loaded
    ArvoreXml arvoreXmlEntrada_;
    ModeloArvoreXml *modeloArvoreXml_;
    RegistrosAninhados registrosEntrada_;
    BarraRegistros *barraRegistrosXml_ = nullptr, *barraRegistrosJson_ = nullptr;
    void ligarRegistrosAninhados();
    void mostrarRegistros();
    std::optional<QStringList> passosEscolhidos();
    // The loaded input's format when it is read by records (XML or JSON), else a notice.
    std::optional<FormatoEntrada> formatoDosRegistros();
    // The loaded input read by registros; what puts it in the window (grid, mapping table,
    // notices) is handed back. Throws ErroEntrada.
    TrabalhoJanela::Conclusao lerComRegistros(const RegistrosAninhados &registros, FormatoEntrada formato,
                                              const QString &caminho, const FuncaoProgresso &progresso);
    ModeloArvoreJson *modeloJson_;
    // The JSON text the memo was loaded with: it stands for the memo until the user edits
    // it (the memo may show long lines cut).
    TextoArquivo textoJsonCarregado_;
};
