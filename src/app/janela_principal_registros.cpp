// Nested XML and JSON in the main window: the record path and the carried fields chosen
// on the input trees, and the grid read again by them.

#include "app/janela_principal.h"

#include "app/barra_registros.h"
#include "app/dialogos.h"
#include "app/estado_trabalho.h"
#include "app/modelo_arvore_json.h"
#include "app/modelo_arvore_xml.h"
#include "entrada/formato_entrada.h"
#include "nucleo/erro.h"
#include "templates/texto_registros.h"

#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

// Builds one BarraRegistros under each input tree, XML and JSON. The three buttons of both bars go
// to the same window slots, and those slots choose the tree by the input format, not by the bar
// that was clicked. Right-clicking an item first selects it and then opens the bar's menu, so the
// menu commands act on the item under the pointer.
void TFPrincipal::ligarRegistrosAninhados()
{
    const auto ligar = [this](QTreeView *arvore, QWidget *layout) {
        auto *barra = new BarraRegistros(layout);
        layout->layout()->addWidget(barra);
        connect(barra->botaoUsar(), &QPushButton::clicked, this, &TFPrincipal::UsarComoRegistroClick);
        connect(barra->botaoLevar(), &QPushButton::clicked, this, &TFPrincipal::LevarParaCadaRegistroClick);
        connect(barra->botaoSimples(), &QPushButton::clicked, this, &TFPrincipal::RegistrosSimplesClick);
        arvore->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(arvore, &QTreeView::customContextMenuRequested, this, [arvore, barra](const QPoint &ponto) {
            const QModelIndex indice = arvore->indexAt(ponto);
            // Right-clicking empty space in the tree opens no menu.
            if (!indice.isValid())
                return;
            // This must come before the menu, because every command reads the tree's current index
            // through passosEscolhidos.
            arvore->setCurrentIndex(indice);
            QMenu menu(arvore);
            barra->preencherMenu(menu);
            menu.exec(arvore->viewport()->mapToGlobal(ponto));
        });
        return barra;
    };
    // Both bars show the same registrosEntrada_, and mostrarRegistros refreshes them together.
    barraRegistrosXml_ = ligar(TreeViewXMLEntrada, LayoutTreeViewXMLEntrada);
    barraRegistrosJson_ = ligar(FMXJsonTreeViewEntrada, LayoutTreeViewJSONEntrada);
}

void TFPrincipal::mostrarRegistros()
{
    barraRegistrosXml_->mostrar(registrosEntrada_);
    barraRegistrosJson_->mostrar(registrosEntrada_);
}

// The format code "XML" picks the XML tree and model, and any other code picks the JSON ones. When
// no item is selected it warns and returns nullopt; otherwise it returns the model's step list for
// that index.
std::optional<QStringList> TFPrincipal::passosEscolhidos()
{
    const bool xml = EstadoTrabalho::FormatoArquivoEntrada == QLatin1String("XML");
    const QTreeView *arvore = xml ? TreeViewXMLEntrada : FMXJsonTreeViewEntrada;
    const QModelIndex indice = arvore->currentIndex();
    if (!indice.isValid()) {
        dialogos_.aviso(QStringLiteral("Escolha na árvore de entrada o elemento ou vetor."));
        return std::nullopt;
    }
    return xml ? modeloArvoreXml_->passos(indice) : modeloJson_->passos(indice);
}

void TFPrincipal::UsarComoRegistroClick()
{
    const std::optional<QStringList> passos = passosEscolhidos();
    if (!passos)
        return;
    RegistrosAninhados novos = registrosEntrada_;
    // An empty step list is stored as "/"; otherwise the steps are joined, so {"pedidos","pedido"}
    // gives "pedidos/pedido". The carried fields in levar are copied unchanged.
    novos.registro = passos->isEmpty() ? QStringLiteral("/") : passos->join(QLatin1Char('/'));
    // registrosEntrada_ is not touched here; only the completion of the re-read assigns it, and
    // only after the read succeeds.
    aplicarRegistros(novos);
}

void TFPrincipal::LevarParaCadaRegistroClick()
{
    // Carried fields only make sense relative to a record path, so one must already be set.
    if (!registrosEntrada_.ativo()) {
        dialogos_.aviso(QStringLiteral("Escolha primeiro o registro, com \"Usar como registro\"."));
        return;
    }
    const std::optional<QStringList> passos = passosEscolhidos();
    if (!passos)
        return;
    const QStringList registro = PassosDoCaminho(registrosEntrada_.registro);
    // This is a prefix test. With record a/b, choosing a/b/c matches on the first two steps and is
    // refused, because c is already a column of each record. Choosing a/x passes.
    if (passos->mid(0, registro.size()) == registro) {
        dialogos_.aviso(QStringLiteral("\"%1\" está dentro do registro: já é uma das suas colunas.")
                            .arg(passos->join(QLatin1Char('/'))));
        return;
    }
    const QString caminho = passos->join(QLatin1Char('/'));
    // A field that is already carried is ignored without any message.
    if (registrosEntrada_.levar.contains(caminho))
        return;
    RegistrosAninhados novos = registrosEntrada_;
    novos.levar << caminho;
    aplicarRegistros(novos);
}

// An empty RegistrosAninhados goes back to the simple reading, through the same background
// re-read.
void TFPrincipal::RegistrosSimplesClick() { aplicarRegistros({}); }

// Warns and returns nullopt unless an input file path is set and its format code maps to Xml or
// Json.
std::optional<FormatoEntrada> TFPrincipal::formatoDosRegistros()
{
    const std::optional<FormatoEntrada> formato = FormatoEntradaDoCodigo(EstadoTrabalho::FormatoArquivoEntrada);
    if (EstadoTrabalho::CaminhoArquivoEntrada.isEmpty()
        || (formato != FormatoEntrada::Xml && formato != FormatoEntrada::Json)) {
        dialogos_.aviso(QStringLiteral("Abra primeiro um arquivo XML ou JSON."));
        return std::nullopt;
    }
    return formato;
}

// Reads the file into a new grid owned by a shared_ptr, so the returned completion still owns the
// grid after this function ends. If the load fails, the function exits before any window state
// changes. The completion adopts the records and the grid, rebuilds the mapping table only if it
// was already built, refreshes the bars, and then shows the load warnings.
TrabalhoJanela::Conclusao TFPrincipal::lerComRegistros(const RegistrosAninhados &registros, FormatoEntrada formato,
                                                       const QString &caminho, const FuncaoProgresso &progresso)
{
    const auto grade = std::make_shared<GridDados>();
    const QStringList avisos = CarregarGradeEntrada(*grade, caminho, formato, registros, progresso).avisos;
    return [this, registros, grade, avisos] {
        // The records change only here, together with the grid, so the bars never describe records
        // the grid was not read with.
        registrosEntrada_ = registros;
        trocarGradeEntrada(*grade);
        // The mapping table follows the fields the records now have.
        if (EstadoTrabalho::ConfigMontada)
            MontarConfigDadosSaida();
        mostrarRegistros();
        for (const QString &aviso : avisos)
            dialogos_.aviso(aviso);
    };
}

void TFPrincipal::aplicarRegistros(const RegistrosAninhados &registros)
{
    // Only one job runs at a time; a click during a job is dropped, and the old records stay.
    if (trabalhando())
        return;
    const std::optional<FormatoEntrada> formato = formatoDosRegistros();
    if (!formato)
        return;
    // The format and the path are captured when the job starts, so the job reads the file that was
    // open at the click. A failure message is built from that same format.
    iniciarTrabalho(
        QStringLiteral("Carregando"),
        [this, registros, formato = *formato,
         caminho = EstadoTrabalho::CaminhoArquivoEntrada](AndamentoTrabalho &andamento) {
            return lerComRegistros(registros, formato, caminho, andamento.controle().progresso);
        },
        [this, formato = *formato](const QString &falha) { dialogos_.erro(MensagemErroEntrada(formato, falha)); });
}

// A template re-reads nested records only when all four hold: the path is set, the format code
// equals the template's, the format is XML or JSON, and the stored settings name a record path.
bool TFPrincipal::templateLeRegistros(const TTemplateVO &modelo, const QString &codigoFormato, const QString &caminho)
{
    const std::optional<FormatoEntrada> formato = FormatoEntradaDoCodigo(codigoFormato);
    return !caminho.isEmpty() && codigoFormato == modelo.FormatoEntrada
           && (formato == FormatoEntrada::Xml || formato == FormatoEntrada::Json)
           && !LerRegistrosDoTexto(modelo.Configuracoes).registro.isEmpty();
}

TrabalhoJanela::Conclusao TFPrincipal::releituraDoTemplate(const TTemplateVO &modelo, const QString &codigoFormato,
                                                           const QString &caminho, const FuncaoProgresso &progresso)
{
    // An empty Conclusao leaves the simple reading as it is.
    if (!templateLeRegistros(modelo, codigoFormato, caminho))
        return {};
    const RegistrosDoTemplate guardados = LerRegistrosDoTexto(modelo.Configuracoes);
    const std::optional<FormatoEntrada> formato = FormatoEntradaDoCodigo(codigoFormato);
    TrabalhoJanela::Conclusao conclusao;
    // A null falha means the read succeeded and conclusao was assigned inside the lambda.
    const QString falha = FalhaDoPasso(
        [&] { conclusao = lerComRegistros({guardados.registro, guardados.levar}, *formato, caminho, progresso); });
    if (falha.isNull())
        return conclusao;
    // The input stays as the simple reading gave it; the user is told why.
    return [this, formato = *formato, falha] { dialogos_.erro(MensagemErroEntrada(formato, falha)); };
}
