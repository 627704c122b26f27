// The input commands of the main window: the frame they share and the loads.

#include "app/janela_principal.h"

#include "app/barra_formatos.h"
#include "app/dialogos.h"
#include "entrada/erro_entrada.h"
#include "nucleo/erro.h"
#include "app/estado_trabalho.h"
#include "app/expansor.h"
#include "entrada/formato_entrada.h"
#include "app/carga_memo.h"
#include "app/indicador_progresso.h"
#include "app/memoria_livre.h"
#include "entrada/leitor_xml.h"
#include "app/modelo_arvore_xml.h"
#include "entrada/leitor_json.h"
#include "entrada/leitor_sql.h"
#include "app/modelo_arvore_json.h"
#include "grade/modelo_grid_dados.h"
#include "app/realce_sintaxe.h"
#include "app/regras_layout.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QDateTime>
#include <QScopedValueRollback>
#include <QFileInfo>
#include <QTextDocument>
#include <map>

void TFPrincipal::AbrirArquivo(const QString &arquivo) { executarEntrada(FormatoPorExtensao(arquivo), arquivo); }

void TFPrincipal::ButtonEntradaTextClick() { executarEntrada(FormatoEntrada::Texto); }
void TFPrincipal::ButtonEntradaExcelClick() { executarEntrada(FormatoEntrada::Excel); }
void TFPrincipal::ButtonEntradaSqlClick() { executarEntrada(FormatoEntrada::Sql); }
void TFPrincipal::ButtonEntradaJsonClick() { executarEntrada(FormatoEntrada::Json); }
void TFPrincipal::ButtonEntradaXmlClick() { executarEntrada(FormatoEntrada::Xml); }

// Each input format's own part of a load.
TFPrincipal::CargaPronta TFPrincipal::prepararEntrada(FormatoEntrada formato, const QString &caminho)
{
    using Preparador = CargaPronta (TFPrincipal::*)(const QString &);
    static const std::map<FormatoEntrada, Preparador> preparadores{
        {FormatoEntrada::Texto, &TFPrincipal::prepararTexto}, {FormatoEntrada::Excel, &TFPrincipal::prepararExcel},
        {FormatoEntrada::Sql, &TFPrincipal::prepararSql},     {FormatoEntrada::Json, &TFPrincipal::prepararJson},
        {FormatoEntrada::Xml, &TFPrincipal::prepararXml},
    };
    const auto preparador = preparadores.find(formato);
    return (this->*(preparador != preparadores.end() ? preparador->second : &TFPrincipal::prepararTexto))(caminho);
}

// The file is read into new structures first and they take the place of the old ones
// only once all of it was read: a load that fails leaves the window as it was.
void TFPrincipal::executarEntrada(FormatoEntrada formato, const QString &dado)
{
    // Workbooks are told apart by their bytes, so any file may still be chosen.
    const QString arquivo =
        !dado.isEmpty()
            ? dado
            : dialogos_.escolherArquivo({}, formato == FormatoEntrada::Excel ? QStringLiteral(
                                                "Pastas de trabalho do Excel (*.xls *.xlsx);;Todos os arquivos (*)")
                                                                             : QString());
    if (arquivo.isEmpty()) {
        if (dado.isEmpty() && sender())
            PanelBotoesEntrada->voltarAoAnterior(); // nothing chosen: the bar shows what is loaded
        return;
    }
    if (!confirmarSeBinario(formato, arquivo)) {
        if (dado.isEmpty() && sender())
            PanelBotoesEntrada->voltarAoAnterior();
        return;
    }
    bool cancelada = false;
    const QString falha = FalhaDoPasso([&] {
        CargaPronta aplicar;
        try {
            // Reading the file touches nothing of the window: "Cancelar" may stop it.
            const QScopedValueRollback cancelavel(cargaCancelavel_, true);
            aplicar = prepararEntrada(formato, arquivo);
        } catch (const OperacaoCancelada &) {
            cancelada = true;
            return;
        }
        if (!aplicar)
            return;
        IndicadorProgresso::encerrarCancelamentoEmCurso();
        EstadoTrabalho::ConfigMontada = false;
        EstadoTrabalho::FormatoArquivoEntrada = CodigoFormato(formato);
        EstadoTrabalho::CaminhoArquivoEntrada = arquivo;
        ExpanderConfigEntrada->setTitulo(QStringLiteral("Arquivo de Entrada [") + arquivo + QStringLiteral("]"));
        mostrarVisaoEntrada(formato);
        definirAlturaConfigEntrada(formato == FormatoEntrada::Excel ? 0 : 200);
        aplicar();
        gravadosDesdeACarga_.clear(); // a file saved for the previous input is asked about again
        registrosEntrada_ = {}; // a new file is read the simple way until a record is chosen
        mostrarRegistros();
        manterTemplateNaCarga();
    });
    DevolverMemoriaLivre();
    if (cancelada && dado.isEmpty() && sender())
        PanelBotoesEntrada->voltarAoAnterior();
    if (!falha.isNull())
        dialogos_.erro(MensagemErroEntrada(formato, falha));
}

void TFPrincipal::mostrarVisaoEntrada(FormatoEntrada formato)
{
    if (formato == FormatoEntrada::Json)
        pilhaEntrada->setCurrentWidget(LayoutTreeViewJSONEntrada);
    else if (formato == FormatoEntrada::Xml)
        pilhaEntrada->setCurrentWidget(LayoutTreeViewXMLEntrada);
    else
        pilhaEntrada->setCurrentWidget(LayoutGridEntrada);
}

void TFPrincipal::trocarGradeEntrada(GridDados &nova)
{
    {
        AtualizacaoSuspensa suspensa(*modeloEntrada_);
        gradeEntrada_ = std::move(nova);
    }
    RegrasLayout::ajustarColunasAoConteudo(TMSFNCSpreadGridEntrada);
    aplicarAparenciaGradeEntrada(); // widths the file gives win over the fit
}

namespace {
std::shared_ptr<IndicadorProgresso> indicadorDeCarga(QStatusBar *barra, bool cancelavel)
{
    return std::make_shared<IndicadorProgresso>(barra, QStringLiteral("Carregando"), cancelavel);
}
} // namespace

TFPrincipal::CargaPronta TFPrincipal::prepararTexto(const QString &caminho)
{
    // The grid takes about a third of the time, the raw text the rest.
    const auto progresso = indicadorDeCarga(statusBar(), cargaCancelavel_);
    const auto grade = std::make_shared<GridDados>();
    const auto avisos = std::make_shared<QStringList>();
    const auto arquivo = std::make_shared<TextoArquivo>(
        CarregarEntradaTexto(*grade, caminho, [&](int porMil) { (*progresso)(porMil / 3); }, avisos.get()));
    return [this, progresso, grade, arquivo, avisos] {
        trocarGradeEntrada(*grade);
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, *arquivo, EsquemaRealce::sql(),
                     [&progresso](int porMil) { (*progresso)(333 + porMil * 2 / 3); });
        *arquivo = {}; // the grid keeps the bytes it points into, the memo its own copy, a viewer shares them
        for (const QString &aviso : *avisos)
            dialogos_.aviso(aviso);
    };
}

TFPrincipal::CargaPronta TFPrincipal::prepararExcel(const QString &caminho)
{
    const auto progresso = indicadorDeCarga(statusBar(), cargaCancelavel_);
    // An empty sheet leaves the counts as they were (its import sets none).
    const auto grade = std::make_shared<GridDados>();
    grade->setRowCount(gradeEntrada_.rowCount());
    grade->setColumnCount(gradeEntrada_.columnCount());
    CarregarEntradaExcel(*grade, caminho, QLocale(), [&progresso](int porMil) { (*progresso)(porMil); });
    return [this, progresso, grade] { trocarGradeEntrada(*grade); };
}

namespace {
// Views of the XML tree see it again only once it is rebuilt, also after a failure.
class ReconstrucaoArvoreXml {
public:
    explicit ReconstrucaoArvoreXml(ModeloArvoreXml &modelo) : modelo_(modelo) { modelo_.iniciarReconstrucao(); }
    ~ReconstrucaoArvoreXml() { modelo_.concluirReconstrucao(); }

private:
    ModeloArvoreXml &modelo_;
};
} // namespace

// The tree and the grid come from one parse of the file, which takes most of the time;
// the memo gets the file's text.
TFPrincipal::CargaPronta TFPrincipal::prepararXml(const QString &caminho)
{
    const auto progresso = indicadorDeCarga(statusBar(), cargaCancelavel_);
    const auto texto = std::make_shared<TextoArquivo>(LerArquivoTexto(caminho));
    const auto arvore = std::make_shared<ArvoreXml>();
    const auto grade = std::make_shared<GridDados>();
    QString aviso, falhaDaGrade;
    try {
        aviso = CarregarXmlEntrada(*arvore, *grade, caminho, [&progresso](int porMil) {
                    (*progresso)(porMil * 9 / 10);
                }).aviso();
    } catch (const ErroEntrada &erro) {
        // A well-formed document whose records the simple reading cannot take (an invoice
        // repeats its items) still shows its tree, where a record path can be chosen.
        arvore->limpar();
        MontarArvoreXmlEntrada(*arvore, caminho);
        falhaDaGrade = erro.mensagem();
        *grade = GridDados();
        grade->setRowCount(2);
        grade->setColumnCount(1);
    }
    return [this, progresso, texto, arvore, grade, aviso, falhaDaGrade] {
        {
            ReconstrucaoArvoreXml reconstrucao(*modeloArvoreXml_);
            arvoreXmlEntrada_ = std::move(*arvore);
        }
        trocarGradeEntrada(*grade);
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, *texto, EsquemaRealce::xml(),
                     [&progresso](int porMil) { (*progresso)(900 + porMil / 10); });
        if (!aviso.isEmpty())
            dialogos_.aviso(aviso);
        if (!falhaDaGrade.isEmpty()) {
            dialogos_.erro(MensagemErroEntrada(FormatoEntrada::Xml, falhaDaGrade));
            dialogos_.aviso(QStringLiteral("Para ler os registros aninhados, escolha na árvore o elemento que se "
                                           "repete e use \"Usar como registro\"."));
        }
    };
}

void TFPrincipal::TreeViewItemClick(const QModelIndex &item)
{
    SLDadosItemSelecionadoTreviewXML.clear();
    const int clicado = modeloArvoreXml_->item(item);
    const int filhos = arvoreXmlEntrada_.quantosFilhos(clicado);
    SLDadosItemSelecionadoTreviewXML.reserve(filhos);
    for (int i = 0; i < filhos; ++i)
        SLDadosItemSelecionadoTreviewXML << arvoreXmlEntrada_.textoQString(arvoreXmlEntrada_.filho(clicado, i));
}

void TFPrincipal::TratarArquivoSQLEntrada()
{
    if (const CargaPronta aplicar = prepararSql(EstadoTrabalho::CaminhoArquivoEntrada))
        aplicar();
}

TFPrincipal::CargaPronta TFPrincipal::prepararSql(const QString &caminho)
{
    const auto progresso = indicadorDeCarga(statusBar(), cargaCancelavel_);
    const auto grade = std::make_shared<GridDados>();
    const auto resultado = std::make_shared<ResultadoSql>(
        ::TratarArquivoSQLEntrada(*grade, caminho, [&progresso](int porMil) { (*progresso)(porMil / 2); }));
    if (!resultado->valido) {
        dialogos_.aviso(MensagemSqlInvalido());
        return {};
    }
    // The window keeps the records as delimited text in the documents folder.
    GravarArquivoTrabalhoSql(*resultado);
    resultado->linhas = {};
    return [this, progresso, grade, resultado] {
        trocarGradeEntrada(*grade);
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, resultado->script, EsquemaRealce::sql(),
                     [&progresso](int porMil) { (*progresso)(500 + porMil / 2); });
        for (const QString &aviso : resultado->avisos)
            dialogos_.aviso(aviso);
    };
}

TFPrincipal::CargaPronta TFPrincipal::prepararJson(const QString &caminho)
{
    const auto progresso = indicadorDeCarga(statusBar(), cargaCancelavel_);
    const auto arquivo = std::make_shared<TextoArquivo>(LerArquivoTexto(caminho));
    const auto grade = std::make_shared<GridDados>();
    const auto avisos = std::make_shared<QStringList>(
        ::CopiaJsonParaGrid(*grade, *arquivo, [&progresso](int porMil) { (*progresso)(porMil * 3 / 10); }));
    const auto arvore = std::make_shared<const ArvoreJson>(*arquivo);
    (*progresso)(400);
    return [this, progresso, arquivo, grade, avisos, arvore] {
        // The model's reset leaves every item of the view closed.
        modeloJson_->definirArvore(arvore);
        trocarGradeEntrada(*grade);
        textoJsonCarregado_ = {};
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, *arquivo, EsquemaRealce::xml(),
                     [&progresso](int porMil) { (*progresso)(400 + porMil * 6 / 10); });
        TMSFMXMemoTextoEntrada->document()->setModified(false);
        textoJsonCarregado_ = std::move(*arquivo);
        for (const QString &aviso : *avisos)
            dialogos_.aviso(aviso);
    };
}

void TFPrincipal::CopiaJsonParaGrid(bool avisar)
{
    // The grid comes from the memo's text; the text it was loaded with stands for it
    // until the user edits it.
    QTextDocument *memo = TMSFMXMemoTextoEntrada->document();
    const TextoArquivo texto = memo->isModified() || !textoJsonCarregado_.bytes()
                                   ? TextoArquivo(memo->toPlainText().toStdString(), 0)
                                   : textoJsonCarregado_;
    // A long fill shows its progress; inside a load or a run, whose bar stays, the window
    // keeps painting.
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
    QStringList avisos;
    {
        AtualizacaoSuspensa suspensa(*modeloEntrada_);
        avisos = ::CopiaJsonParaGrid(gradeEntrada_, texto, [&progresso](int porMil) { progresso(porMil); });
    }
    if (avisar)
        for (const QString &aviso : avisos)
            dialogos_.aviso(aviso);
}

void TFPrincipal::aplicarAparenciaGradeEntrada()
{
    QTableView *vista = TMSFNCSpreadGridEntrada;
    const AparenciaGrade &aparencia = gradeEntrada_.aparencia();
    vista->clearSpans();
    for (const MesclagemGrade &m : aparencia.mesclagens)
        vista->setSpan(m.linha - 1, m.coluna - 1, m.linhas, m.colunas);
    for (const auto &[linha, altura] : aparencia.alturasLinhas)
        vista->setRowHeight(linha - 1, altura);
    // A workbook's column width is a least width: in the program's font a value may need
    // more than in the spreadsheet's, and it is shown whole (up to the fit's cap).
    for (const auto &[coluna, largura] : aparencia.largurasColunas)
        vista->setColumnWidth(coluna - 1, std::max(largura, vista->columnWidth(coluna - 1)));
}
