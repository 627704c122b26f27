// The input commands of the main window: the frame they share and the loads.

#include "janela_principal.h"

#include "dialogos.h"
#include "erro_entrada.h"
#include "estado_trabalho.h"
#include "expansor.h"
#include "formato_entrada.h"
#include "carga_memo.h"
#include "indicador_progresso.h"
#include "leitor_xml.h"
#include "modelo_arvore_xml.h"
#include "leitor_json.h"
#include "leitor_sql.h"
#include "modelo_arvore_json.h"
#include "modelo_grid_dados.h"
#include "realce_sintaxe.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QDateTime>
#include <QFileInfo>
#include <QTextDocument>


void TFPrincipal::ButtonEntradaTextClick()
{
    executarEntrada(FormatoEntrada::Texto, [this] { carregarTexto(); });
}

void TFPrincipal::ButtonEntradaExcelClick()
{
    executarEntrada(FormatoEntrada::Excel, [this] { carregarExcel(); });
}

void TFPrincipal::ButtonEntradaSqlClick()
{
    executarEntrada(FormatoEntrada::Sql, [this] { TratarArquivoSQLEntrada(); });
}

void TFPrincipal::ButtonEntradaJsonClick()
{
    executarEntrada(FormatoEntrada::Json, [this] { carregarJson(); });
}

void TFPrincipal::ButtonEntradaXmlClick()
{
    executarEntrada(FormatoEntrada::Xml, [this] { carregarXml(); });
}

void TFPrincipal::executarEntrada(const QString &formato, const std::function<void()> &carregar)
{
    const QString arquivo = dialogos_.escolherArquivo();
    if (arquivo.isEmpty())
        return;
    const QString falha = FalhaDaCarga([&] {
        EstadoTrabalho::ConfigMontada = false;
        EstadoTrabalho::FormatoArquivoEntrada = formato;
        EstadoTrabalho::CaminhoArquivoEntrada = arquivo;
        ExpanderConfigEntrada->setTitulo(QStringLiteral("Arquivo de Entrada [") + arquivo + QStringLiteral("]"));
        mostrarVisaoEntrada(formato);
        definirAlturaConfigEntrada(formato == FormatoEntrada::Excel ? 0 : 200);
        carregar();
    });
    if (!falha.isNull())
        dialogos_.erro(MensagemErroEntrada(formato, falha));
}

void TFPrincipal::mostrarVisaoEntrada(const QString &formato)
{
    if (formato == FormatoEntrada::Json)
        pilhaEntrada->setCurrentWidget(LayoutTreeViewJSONEntrada);
    else if (formato == FormatoEntrada::Xml)
        pilhaEntrada->setCurrentWidget(LayoutTreeViewXMLEntrada);
    else
        pilhaEntrada->setCurrentWidget(LayoutGridEntrada);
}

namespace {
// Tells whether a file is still the one read before: its path, size and time of change.
QString assinaturaArquivo(const QString &caminho)
{
    const QFileInfo info(caminho);
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}
} // namespace

void TFPrincipal::carregarTexto(bool memoSoSeMudou)
{
    AtualizacaoSuspensa suspensa(*modeloEntrada_);
    const QString caminho = EstadoTrabalho::CaminhoArquivoEntrada;
    // A memo that already shows this very file, untouched, is not filled again: for a big
    // file that is most of the time a reload takes.
    const bool memoIgual = memoSoSeMudou && !memoEntradaDe_.isEmpty() && memoEntradaDe_ == assinaturaArquivo(caminho);
    // The grid takes about a third of the time, the raw text the rest.
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
    const int parteGrade = memoIgual ? 1000 : 333;
    TextoArquivo arquivo = CarregarEntradaTexto(gradeEntrada_, caminho,
                                                [&](int porMil) { progresso(porMil * parteGrade / 1000); });
    if (memoIgual)
        return;
    const QString texto = arquivo.paraQString();
    arquivo = {}; // the grid and the memo hold their own copies now
    carregarMemo(TMSFMXMemoTextoEntrada, realceEntrada, texto, EsquemaRealce::sql(),
                 [&progresso](int porMil) { progresso(333 + porMil * 2 / 3); });
    memoEntradaDe_ = assinaturaArquivo(caminho);
}

void TFPrincipal::carregarExcel()
{
    AtualizacaoSuspensa suspensa(*modeloEntrada_);
    CarregarEntradaExcel(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada, QLocale::system());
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

// The memo gets the file's text; the tree and the grid come from one parse of the file,
// which takes most of the time.
void TFPrincipal::carregarXml()
{
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
    carregarMemo(TMSFMXMemoTextoEntrada, realceEntrada,
                 LerArquivoTexto(EstadoTrabalho::CaminhoArquivoEntrada).paraQString(), EsquemaRealce::xml(),
                 [&progresso](int porMil) { progresso(porMil / 10); });
    QString aviso;
    {
        ReconstrucaoArvoreXml reconstrucao(*modeloArvoreXml_);
        AtualizacaoSuspensa suspensa(*modeloEntrada_);
        aviso = CarregarXmlEntrada(arvoreXmlEntrada_, gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada,
                                   [&progresso](int porMil) { progresso(100 + porMil * 9 / 10); })
                    .aviso();
    }
    if (!aviso.isEmpty())
        dialogos_.aviso(aviso);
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
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
    ResultadoSql resultado;
    {
        AtualizacaoSuspensa suspensa(*modeloEntrada_);
        resultado = ::TratarArquivoSQLEntrada(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada,
                                              [&progresso](int porMil) { progresso(porMil / 2); });
    }
    if (!resultado.valido) {
        dialogos_.aviso(MensagemSqlInvalido());
        return;
    }
    carregarMemo(TMSFMXMemoTextoEntrada, realceEntrada, resultado.script.paraQString(), EsquemaRealce::sql(),
                 [&progresso](int porMil) { progresso(500 + porMil / 2); });
    for (const QString &aviso : resultado.avisos)
        dialogos_.aviso(aviso);
}

void TFPrincipal::carregarJson()
{
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
    textoJsonCarregado_ = {};
    TextoArquivo arquivo = LerArquivoTexto(EstadoTrabalho::CaminhoArquivoEntrada);
    // The tree shows the file as loaded (empty when it is not JSON); the model's reset
    // leaves every item of the view closed.
    modeloJson_->definirArvore(std::make_shared<ArvoreJson>(arquivo));
    progresso(200);
    carregarMemo(TMSFMXMemoTextoEntrada, realceEntrada, arquivo.paraQString(), EsquemaRealce::xml(),
                 [&progresso](int porMil) { progresso(200 + porMil / 2); });
    TMSFMXMemoTextoEntrada->document()->setModified(false);
    textoJsonCarregado_ = std::move(arquivo);
    CopiaJsonParaGrid();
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
    for (const auto &[coluna, largura] : aparencia.largurasColunas)
        vista->setColumnWidth(coluna - 1, largura);
}
