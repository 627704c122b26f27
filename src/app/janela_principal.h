#pragma once
// The main window: input panel on the left, output panel on the right, the main toolbar
// above and the status bar below. Commands of the input panel are in
// janela_principal_entrada.cpp.

#include "grid_dados.h"
#include "leitura_texto.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class BarraFormatos;
class Dialogos;
class Expansor;
class ModeloArvoreJson;
class ModeloGridDados;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolBar;
class QTreeView;
class QTreeWidget;
class RealceSintaxe;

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

    // Regions, named as the rest of the program refers to them.
    QToolBar *TMSFNCToolBar1;
    QAction *BotaoAbrirTemplate, *BotaoSalvarTemplate, *BotaoProcessarArquivo, *TMSFNCToolBarButton1,
        *TMSFNCToolBarButton2, *TMSFNCToolBarButton3, *BotaoProcessarArquivoGratis, *BotaoSalvarArquivoGratis;
    QCheckBox *CheckBoxExibirPanelEntrada, *CheckBoxExibirPanelSaida;
    QLabel *LabelLayoutAberto;
    QWidget *LayoutPrincipal;
    QWidget *SplitterVertical;
    QWidget *PanelEntrada, *PanelSaida;
    QSplitter *SplitterHorizontalEntrada, *SplitterHorizontalSaida;
    Expansor *ExpanderConfigEntrada, *ExpanderDadosEntrada, *ExpanderConfigSaida, *ExpanderDadosSaida;
    QPlainTextEdit *TMSFMXMemoTextoEntrada, *TMSFMXMemoTextoSaida;
    QStackedWidget *pilhaEntrada, *pilhaSaida;
    QWidget *LayoutGridEntrada, *LayoutTreeViewJSONEntrada, *LayoutTreeViewXMLEntrada;
    QTableView *TMSFNCSpreadGridEntrada, *TMSFNCSpreadGridSaida, *GridConfigDadosSaida;
    QTreeView *FMXJsonTreeViewEntrada;
    QTreeWidget *TreeViewXMLEntrada, *TreeViewSaida;
    QWidget *LayoutTreeViewSaida;
    BarraFormatos *PanelBotoesEntrada, *PanelBotoesSaida;
    QToolBar *TMSFNCToolBarOpcoesSaida;
    QAction *BotaoVisualizarTextoSaida;
    QCheckBox *CheckBoxIncluirCampos, *CheckBoxSemCabecalho;
    QLineEdit *EditNomeTabela;
    QComboBox *ComboBoxSeparador, *ComboBoxDelimitador;
    QPushButton *ButtonInsertRow, *ButtonDeleteRow;
    RealceSintaxe *realceEntrada, *realceSaida;

    // Layout rules.
    void AdjustButtons();
    void FormResize();
    void PanelSaidaResize();
    void SplitterVerticalDragEnd();
    void CheckBoxExibirPanelEntradaChange();
    void CheckBoxExibirPanelSaidaChange();

    // Input commands.
    void ButtonEntradaTextClick();
    void ButtonEntradaExcelClick();
    void ButtonEntradaSqlClick();
    void ButtonEntradaJsonClick();
    void ButtonEntradaXmlClick();

    // Format-specific loads, also run on their own to fill the grid again.
    void TratarArquivoSQLEntrada();
    void CopiaJsonParaGrid();

    int larguraPanelEntrada() const;
    int alturaConfigEntrada() const { return alturaConfigEntrada_; }

protected:
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormCreate();
    void montarBarraPrincipal();
    void montarBarraStatus();
    QWidget *montarPanelEntrada();
    QWidget *montarPanelSaida();
    void definirLarguraPanelEntrada(int largura);
    void definirAlturaConfigEntrada(int altura);

    // The frame every input command shares; carregar does the format's own part.
    void executarEntrada(const QString &formato, const std::function<void()> &carregar);
    void executarEntradaSemCargaPropria(const QString &formato);
    void mostrarVisaoEntrada(const QString &formato);
    void carregarTexto();
    void carregarExcel();
    void carregarJson();
    void aplicarAparenciaGradeEntrada();

    Dialogos &dialogos_;
    int alturaConfigEntrada_ = 0;
    GridDados gradeEntrada_, gradeSaida_;
    ModeloGridDados *modeloEntrada_, *modeloSaida_;
    ModeloArvoreJson *modeloJson_;
    // The JSON text the memo was loaded with: it stands for the memo until the user edits
    // it (the memo may show long lines cut).
    TextoArquivo textoJsonCarregado_;
};
