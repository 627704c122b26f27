// The input commands of the main window: the frame they share and the loads.

#include "janela_principal.h"

#include "dialogos.h"
#include "erro_entrada.h"
#include "estado_trabalho.h"
#include "expansor.h"
#include "formato_entrada.h"
#include "indicador_progresso.h"
#include "modelo_grid_dados.h"
#include "realce_sintaxe.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>

namespace {

// Colouring a memo costs time on every line; past this size the text is shown plain.
constexpr qsizetype kMaximoParaColorir = 4 * 1024 * 1024;

void carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &texto, EsquemaRealce esquema)
{
    realce->setDocument(nullptr);
    realce->usarEsquema(std::move(esquema));
    memo->setPlainText(texto);
    if (texto.size() <= kMaximoParaColorir)
        realce->setDocument(memo->document());
}

} // namespace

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
    executarEntrada(FormatoEntrada::Sql, [this] { CarregarGradeEntrada(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada, FormatoEntrada::Sql); });
}

void TFPrincipal::ButtonEntradaJsonClick()
{
    executarEntrada(FormatoEntrada::Json, [this] { CarregarGradeEntrada(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada, FormatoEntrada::Json); });
}

void TFPrincipal::ButtonEntradaXmlClick()
{
    executarEntrada(FormatoEntrada::Xml, [this] { CarregarGradeEntrada(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada, FormatoEntrada::Xml); });
}

void TFPrincipal::executarEntrada(const QString &formato, const std::function<void()> &carregar)
{
    const QString arquivo = dialogos_.escolherArquivo();
    if (arquivo.isEmpty())
        return;
    QString falha;
    try {
        EstadoTrabalho::ConfigMontada = false;
        EstadoTrabalho::FormatoArquivoEntrada = formato;
        EstadoTrabalho::CaminhoArquivoEntrada = arquivo;
        ExpanderConfigEntrada->setTitulo(QStringLiteral("Arquivo de Entrada [") + arquivo + QStringLiteral("]"));
        mostrarVisaoEntrada(formato);
        definirAlturaConfigEntrada(formato == FormatoEntrada::Excel ? 0 : 200);
        carregar();
    } catch (const ErroEntrada &erro) {
        falha = erro.mensagem();
    } catch (const std::bad_alloc &) {
        falha = QStringLiteral("Memória insuficiente para carregar o arquivo.");
    } catch (const std::exception &erro) {
        falha = QString::fromUtf8(erro.what());
    }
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

void TFPrincipal::carregarTexto()
{
    AtualizacaoSuspensa suspensa(*modeloEntrada_);
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
    const TextoArquivo arquivo = CarregarEntradaTexto(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada,
                                                      [&progresso](int porMil) { progresso(porMil); });
    progresso(1000);
    carregarMemo(TMSFMXMemoTextoEntrada, realceEntrada, arquivo.paraQString(), EsquemaRealce::sql());
}

void TFPrincipal::carregarExcel()
{
    AtualizacaoSuspensa suspensa(*modeloEntrada_);
    CarregarEntradaExcel(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada, QLocale::system());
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
