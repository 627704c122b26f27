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
#include <QFileInfo>
#include <QTextDocument>
#include <map>

void TFPrincipal::AbrirArquivo(const QString &arquivo) { executarEntrada(FormatoPorExtensao(arquivo), arquivo); }

void TFPrincipal::ButtonEntradaTextClick() { executarEntrada(FormatoEntrada::Texto); }
void TFPrincipal::ButtonEntradaExcelClick() { executarEntrada(FormatoEntrada::Excel); }
void TFPrincipal::ButtonEntradaSqlClick() { executarEntrada(FormatoEntrada::Sql); }
void TFPrincipal::ButtonEntradaJsonClick() { executarEntrada(FormatoEntrada::Json); }
void TFPrincipal::ButtonEntradaXmlClick() { executarEntrada(FormatoEntrada::Xml); }

// Each input format's own part of a load, on the worker.
TFPrincipal::CargaPronta TFPrincipal::prepararEntrada(FormatoEntrada formato, const QString &caminho,
                                                      QSize tamanhoAnterior, AndamentoTrabalho &andamento)
{
    if (formato == FormatoEntrada::Excel)
        return prepararExcel(caminho, tamanhoAnterior, andamento);
    using Preparador = CargaPronta (TFPrincipal::*)(const QString &, AndamentoTrabalho &);
    static const std::map<FormatoEntrada, Preparador> preparadores{
        {FormatoEntrada::Texto, &TFPrincipal::prepararTexto},
        {FormatoEntrada::Sql, &TFPrincipal::prepararSql},
        {FormatoEntrada::Json, &TFPrincipal::prepararJson},
        {FormatoEntrada::Xml, &TFPrincipal::prepararXml},
    };
    const auto preparador = preparadores.find(formato);
    return (this->*(preparador != preparadores.end() ? preparador->second : &TFPrincipal::prepararTexto))(caminho,
                                                                                                   andamento);
}

// The file is read on the worker into new structures, and they take the place of the old
// ones on the window's thread only once all of it was read: a load that fails or is
// cancelled leaves the window as it was.
void TFPrincipal::executarEntrada(FormatoEntrada formato, const QString &dado)
{
    if (trabalhando())
        return;
    // Workbooks are told apart by their bytes, so any file may still be chosen.
    const QString arquivo =
        !dado.isEmpty()
            ? dado
            : dialogos_.escolherArquivo({}, formato == FormatoEntrada::Excel ? QStringLiteral(
                                                "Pastas de trabalho do Excel (*.xls *.xlsx);;Todos os arquivos (*)")
                                                                             : QString());
    // Nothing chosen, or the load stopped: the bar shows what is loaded.
    const bool doBotao = dado.isEmpty() && sender();
    const auto voltarBarra = [this, doBotao] {
        if (doBotao)
            PanelBotoesEntrada->voltarAoAnterior();
    };
    if (arquivo.isEmpty() || !confirmarSeBinario(formato, arquivo)) {
        voltarBarra();
        return;
    }
    // Read by the worker; what the grids had before counts for an empty sheet.
    const QSize tamanhoAnterior(gradeEntrada_.columnCount(), gradeEntrada_.rowCount());
    // An open template that keeps a record path for this format has the file read by it
    // too, on the worker.
    const std::optional<TTemplateVO> modelo =
        ObjetoTemplate && ObjetoTemplate->Id > 0 ? ObjetoTemplate : std::optional<TTemplateVO>();
    iniciarTrabalho(
        QStringLiteral("Carregando"),
        [this, formato, arquivo, tamanhoAnterior, voltarBarra,
         modelo](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
            const CargaPronta carga = prepararEntrada(formato, arquivo, tamanhoAnterior, andamento);
            TrabalhoJanela::Conclusao releitura;
            if (modelo) {
                andamento.definirTexto(QStringLiteral("Lendo os registros do template"));
                releitura = releituraDoTemplate(*modelo, CodigoFormato(formato), arquivo, andamento.controle().progresso);
            }
            return [this, formato, arquivo, carga, voltarBarra, releitura] {
                if (!carga.aviso.isEmpty())
                    dialogos_.aviso(carga.aviso);
                if (!carga.aplicar) {
                    voltarBarra();
                    return;
                }
                EstadoTrabalho::ConfigMontada = false;
                EstadoTrabalho::FormatoArquivoEntrada = CodigoFormato(formato);
                EstadoTrabalho::CaminhoArquivoEntrada = arquivo;
                ExpanderConfigEntrada->setTitulo(QStringLiteral("Arquivo de Entrada [") + arquivo + QStringLiteral("]"));
                mostrarVisaoEntrada(formato);
                definirAlturaConfigEntrada(formato == FormatoEntrada::Excel ? 0 : 200);
                carga.aplicar();
                gravadosDesdeACarga_.clear(); // a file saved for the previous input is asked about again
                registrosEntrada_ = {}; // a new file is read the simple way until a record is chosen
                mostrarRegistros();
                manterTemplateNaCarga(releitura);
                DevolverMemoriaLivre();
            };
        },
        [this, formato, voltarBarra](const QString &falha) {
            DevolverMemoriaLivre();
            voltarBarra();
            dialogos_.erro(MensagemErroEntrada(formato, falha));
        },
        [voltarBarra] {
            DevolverMemoriaLivre();
            voltarBarra();
        });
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

TFPrincipal::CargaPronta TFPrincipal::prepararTexto(const QString &caminho, AndamentoTrabalho &andamento)
{
    const auto grade = std::make_shared<GridDados>();
    const auto avisos = std::make_shared<QStringList>();
    const auto arquivo = std::make_shared<TextoArquivo>(
        CarregarEntradaTexto(*grade, caminho, andamento.controle().progresso, avisos.get()));
    return {[this, grade, arquivo, avisos] {
        trocarGradeEntrada(*grade);
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, *arquivo, EsquemaRealce::sql());
        *arquivo = {}; // the grid keeps the bytes it points into, the memo its own copy, a viewer shares them
        for (const QString &aviso : *avisos)
            dialogos_.aviso(aviso);
    }, {}};
}

TFPrincipal::CargaPronta TFPrincipal::prepararExcel(const QString &caminho, QSize tamanhoAnterior,
                                                    AndamentoTrabalho &andamento)
{
    // An empty sheet leaves the counts as they were (its import sets none).
    const auto grade = std::make_shared<GridDados>();
    grade->setRowCount(tamanhoAnterior.height());
    grade->setColumnCount(tamanhoAnterior.width());
    CarregarEntradaExcel(*grade, caminho, QLocale(), andamento.controle().progresso);
    return {[this, grade] { trocarGradeEntrada(*grade); }, {}};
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
TFPrincipal::CargaPronta TFPrincipal::prepararXml(const QString &caminho, AndamentoTrabalho &andamento)
{
    const auto texto = std::make_shared<TextoArquivo>(LerArquivoTexto(caminho));
    const auto arvore = std::make_shared<ArvoreXml>();
    const auto grade = std::make_shared<GridDados>();
    QString aviso, falhaDaGrade;
    try {
        aviso = CarregarXmlEntrada(*arvore, *grade, caminho, andamento.controle().progresso).aviso();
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
    return {[this, texto, arvore, grade, aviso, falhaDaGrade] {
        {
            ReconstrucaoArvoreXml reconstrucao(*modeloArvoreXml_);
            arvoreXmlEntrada_ = std::move(*arvore);
        }
        trocarGradeEntrada(*grade);
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, *texto, EsquemaRealce::xml());
        if (!aviso.isEmpty())
            dialogos_.aviso(aviso);
        if (!falhaDaGrade.isEmpty()) {
            dialogos_.erro(MensagemErroEntrada(FormatoEntrada::Xml, falhaDaGrade));
            dialogos_.aviso(QStringLiteral("Para ler os registros aninhados, escolha na árvore o elemento que se "
                                           "repete e use \"Usar como registro\"."));
        }
    }, {}};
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

TFPrincipal::CargaPronta TFPrincipal::prepararSql(const QString &caminho, AndamentoTrabalho &andamento)
{
    const auto grade = std::make_shared<GridDados>();
    const auto resultado = std::make_shared<ResultadoSql>(
        ::TratarArquivoSQLEntrada(*grade, caminho, andamento.faixa(0, 900)));
    if (!resultado->valido)
        return {{}, MensagemSqlInvalido()};
    // The window keeps the records as delimited text in the documents folder; once that
    // file is written, the load goes on to its end.
    GravarArquivoTrabalhoSql(*resultado);
    andamento.semVolta();
    resultado->linhas = {};
    return {[this, grade, resultado] {
        trocarGradeEntrada(*grade);
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, resultado->script, EsquemaRealce::sql());
        for (const QString &aviso : resultado->avisos)
            dialogos_.aviso(aviso);
    }, {}};
}

TFPrincipal::CargaPronta TFPrincipal::prepararJson(const QString &caminho, AndamentoTrabalho &andamento)
{
    const auto arquivo = std::make_shared<TextoArquivo>(LerArquivoTexto(caminho));
    const auto grade = std::make_shared<GridDados>();
    const auto avisos = std::make_shared<QStringList>(
        ::CopiaJsonParaGrid(*grade, *arquivo, andamento.faixa(0, 700)));
    const auto arvore = std::make_shared<const ArvoreJson>(*arquivo);
    andamento.controle().informar(1000);
    return {[this, arquivo, grade, avisos, arvore] {
        // The model's reset leaves every item of the view closed.
        modeloJson_->definirArvore(arvore);
        trocarGradeEntrada(*grade);
        textoJsonCarregado_ = {};
        mostrarTexto(TMSFMXMemoTextoEntrada, VisorTextoEntrada, realceEntrada, *arquivo, EsquemaRealce::xml());
        TMSFMXMemoTextoEntrada->document()->setModified(false);
        textoJsonCarregado_ = std::move(*arquivo);
        for (const QString &aviso : *avisos)
            dialogos_.aviso(aviso);
    }, {}};
}

void TFPrincipal::CopiaJsonParaGrid(bool avisar)
{
    // The grid comes from the memo's text; the text it was loaded with stands for it
    // until the user edits it.
    QTextDocument *memo = TMSFMXMemoTextoEntrada->document();
    const TextoArquivo texto = memo->isModified() || !textoJsonCarregado_.bytes()
                                   ? TextoArquivo(memo->toPlainText().toStdString(), 0)
                                   : textoJsonCarregado_;
    QStringList avisos;
    {
        AtualizacaoSuspensa suspensa(*modeloEntrada_);
        avisos = ::CopiaJsonParaGrid(gradeEntrada_, texto);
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
