// The input commands of the main window: the frame they share and the loads.

#include "janela_principal.h"

#include "dialogos.h"
#include "erro_entrada.h"
#include "estado_trabalho.h"
#include "expansor.h"
#include "formato_entrada.h"
#include "indicador_progresso.h"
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
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>

namespace {

// Colouring a memo costs time on every line; past this size the text is shown plain.
constexpr qsizetype kMaximoParaColorir = 4 * 1024 * 1024;
// A long text goes into the memo in pieces, so the window can show how far it got.
constexpr qsizetype kPedacoMemo = 4 * 1024 * 1024;

// Laying out one line costs time and memory in proportion to its length: a line of
// tens of megabytes would freeze the window. Such lines are shown cut, with a note; the
// grid and the file keep every character.
constexpr qsizetype kLinhaMaximaExibida = 100000;

QString paraExibir(const QString &texto)
{
    QString exibido;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fim = inicio;
        while (fim < texto.size() && texto.at(fim) != QLatin1Char('\n') && texto.at(fim) != QLatin1Char('\r'))
            ++fim;
        if (fim - inicio > kLinhaMaximaExibida) {
            if (exibido.isNull())
                exibido = texto.left(inicio);
            exibido += QStringView(texto).mid(inicio, kLinhaMaximaExibida);
            exibido += QStringLiteral(" [… linha cortada na exibição: %L1 caracteres no arquivo]").arg(fim - inicio);
        } else if (!exibido.isNull()) {
            exibido += QStringView(texto).mid(inicio, fim - inicio);
        }
        const qsizetype quebra = fim < texto.size() ? 1 : 0;
        if (!exibido.isNull() && quebra)
            exibido += texto.at(fim);
        inicio = fim + quebra;
    }
    return exibido.isNull() ? texto : exibido;
}

void carregarMemo(QPlainTextEdit *memo, RealceSintaxe *realce, const QString &textoArquivo, EsquemaRealce esquema,
                  const std::function<void(int)> &progresso)
{
    const QString texto = paraExibir(textoArquivo);
    realce->setDocument(nullptr);
    realce->usarEsquema(std::move(esquema));
    if (texto.size() <= kPedacoMemo) {
        memo->setPlainText(texto);
    } else {
        QTextDocument *documento = memo->document();
        documento->clear();
        documento->setUndoRedoEnabled(false);
        QTextCursor cursor(documento);
        for (qsizetype inicio = 0; inicio < texto.size();) {
            qsizetype fim = texto.indexOf(QLatin1Char('\n'), std::min(texto.size(), inicio + kPedacoMemo));
            fim = fim < 0 ? texto.size() : fim + 1;
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(texto.mid(inicio, fim - inicio));
            inicio = fim;
            progresso(int(1000 * inicio / texto.size()));
        }
        documento->setUndoRedoEnabled(true);
        memo->moveCursor(QTextCursor::Start);
    }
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
    executarEntrada(FormatoEntrada::Sql, [this] { TratarArquivoSQLEntrada(); });
}

void TFPrincipal::ButtonEntradaJsonClick()
{
    executarEntrada(FormatoEntrada::Json, [this] { carregarJson(); });
}

// XML has no reader yet: the frame runs and the engine says so.
void TFPrincipal::ButtonEntradaXmlClick() { executarEntradaSemCargaPropria(FormatoEntrada::Xml); }

void TFPrincipal::executarEntradaSemCargaPropria(const QString &formato)
{
    executarEntrada(formato, [this, formato] {
        CarregarGradeEntrada(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada, formato);
    });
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
    // The grid takes about a third of the time, the raw text the rest.
    IndicadorProgresso progresso(statusBar(), QStringLiteral("Carregando"));
    TextoArquivo arquivo = CarregarEntradaTexto(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada,
                                                [&progresso](int porMil) { progresso(porMil / 3); });
    const QString texto = arquivo.paraQString();
    arquivo = {}; // the grid and the memo hold their own copies now
    carregarMemo(TMSFMXMemoTextoEntrada, realceEntrada, texto, EsquemaRealce::sql(),
                 [&progresso](int porMil) { progresso(333 + porMil * 2 / 3); });
}

void TFPrincipal::carregarExcel()
{
    AtualizacaoSuspensa suspensa(*modeloEntrada_);
    CarregarEntradaExcel(gradeEntrada_, EstadoTrabalho::CaminhoArquivoEntrada, QLocale::system());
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
    // The tree shows the file as loaded (empty when it is not JSON), all items closed.
    FMXJsonTreeViewEntrada->setUpdatesEnabled(false);
    try {
        modeloJson_->definirArvore(std::make_shared<ArvoreJson>(arquivo));
        FMXJsonTreeViewEntrada->collapseAll();
    } catch (...) {
        FMXJsonTreeViewEntrada->setUpdatesEnabled(true);
        throw;
    }
    FMXJsonTreeViewEntrada->setUpdatesEnabled(true);
    progresso(200);
    carregarMemo(TMSFMXMemoTextoEntrada, realceEntrada, arquivo.paraQString(), EsquemaRealce::xml(),
                 [&progresso](int porMil) { progresso(200 + porMil / 2); });
    TMSFMXMemoTextoEntrada->document()->setModified(false);
    textoJsonCarregado_ = std::move(arquivo);
    CopiaJsonParaGrid();
}

void TFPrincipal::CopiaJsonParaGrid()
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
