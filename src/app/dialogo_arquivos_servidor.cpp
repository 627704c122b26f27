/*
 * Lists the files the server keeps for the user and downloads the chosen one into the documents
 * folder. carregar() fetches the tab-separated listing, parses it with LerListaArquivosServidor
 * and fills a three-column model that sorts through a hidden role. A download starts from the
 * button, a double click or Enter on the table. It must pass the name check and, if the file
 * exists, an overwrite question. It then runs as one job of trabalho_, which disables both buttons
 * while it is in progress.
 */
#include "app/dialogo_arquivos_servidor.h"

#include "app/download_no_trabalho.h"
#include "app/falha_trabalho.h"
#include "app/trabalho_janela.h"
#include "entrada/pasta_documentos.h"
#include "nucleo/nome_em_bytes.h"
#include "templates/conexao_eventos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column indices of the model; Colunas is their count.
enum Coluna {
    Nome,
    Tamanho,
    Data,
    Colunas
};

// The value a column sorts by, beside the text it shows.
constexpr int kPapelOrdem = Qt::UserRole + 1;

// A name from the server becomes a file in the documents folder only when it is a plain
// file name: no folder, no way up, nothing hidden, no control character.
bool nomeDeArquivoSeguro(const QString &nome)
{
    // Rejects names that start with a dot, which also covers "." and "..", and names longer than
    // 255 characters.
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('.')) || nome.size() > 255)
        return false;
    // A slash or backslash would reach into another folder; control characters and DEL are refused
    // as well.
    for (const QChar c : nome)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QStandardItem *item(const QString &texto, const QVariant &ordem)
{
    auto *i = new QStandardItem(texto);
    // The sort value sits under kPapelOrdem, which is the model's sort role, so columns order by
    // number or by lowercase name rather than by the text shown.
    i->setData(ordem, kPapelOrdem);
    i->setEditable(false);
    return i;
}

} // namespace

QList<ArquivoServidor> LerListaArquivosServidor(const QString &texto)
{
    QList<ArquivoServidor> arquivos;
    // Each non-empty line is one file: name, template id, size in bytes and an ISO date, separated
    // by tabs. A missing field reads as empty.
    for (const QString &linha : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList campos = linha.split(QLatin1Char('\t'));
        ArquivoServidor a;
        a.nome = campos.value(0).trimmed();
        // A line whose first field is blank is skipped rather than listed with no name.
        if (a.nome.isEmpty())
            continue;
        a.idTemplate = campos.value(1).trimmed();
        bool ok = false;
        const qint64 tamanho = campos.value(2).trimmed().toLongLong(&ok);
        // A size that does not parse, or is negative, becomes -1, which TamanhoLegivel shows as
        // empty text.
        a.tamanho = ok && tamanho >= 0 ? tamanho : -1;
        // A date that does not parse gives an invalid QDateTime, which carregar shows blank.
        a.momento = QDateTime::fromString(campos.value(3).trimmed(), Qt::ISODate);
        arquivos << a;
    }
    return arquivos;
}

QString TamanhoLegivel(qint64 bytes)
{
    if (bytes < 0)
        return {};
    const QLocale local;
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(local.toString(bytes));
    // From 1024 bytes on, sizes use base-1024 units with one decimal: 1536 bytes show as 1.5
    // kilobytes in the locale's notation.
    return local.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

DialogoArquivosServidor::DialogoArquivosServidor(Dialogos &dialogos, QWidget *parent)
    : QDialog(parent), dialogos_(dialogos)
{
    setObjectName(QStringLiteral("DialogoArquivosServidor"));
    setWindowTitle(QStringLiteral("Arquivos no Servidor"));
    setModal(true);
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("Os arquivos que o servidor guarda para você; escolha um e baixe-o para a "
                                            "pasta de documentos."));

    modelo_ = new QStandardItemModel(0, Colunas, this);
    modelo_->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Tamanho"), QStringLiteral("Data")});
    modelo_->setSortRole(kPapelOrdem);

    auto *v = new QVBoxLayout(this);
    auto *explicacao = new QLabel(
        QStringLiteral("Escolha um arquivo e clique em \"Baixar\" (ou tecle Enter) para gravá-lo na pasta de "
                       "documentos. Clique no título de uma coluna para ordenar por ela."),
        this);
    explicacao->setWordWrap(true);
    v->addWidget(explicacao);

    Tabela = new QTableView(this);
    Tabela->setObjectName(QStringLiteral("TabelaArquivosServidor"));
    Tabela->setModel(modelo_);
    Tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    Tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons instead of moving between cells.
    Tabela->setTabKeyNavigation(false);
    Tabela->setSortingEnabled(true);
    Tabela->verticalHeader()->hide();
    Tabela->horizontalHeader()->setSectionResizeMode(Nome, QHeaderView::Stretch);
    Tabela->horizontalHeader()->setSectionResizeMode(Tamanho, QHeaderView::ResizeToContents);
    Tabela->horizontalHeader()->setSectionResizeMode(Data, QHeaderView::ResizeToContents);
    Tabela->setAccessibleName(QStringLiteral("Arquivos no servidor"));
    Tabela->setAccessibleDescription(QStringLiteral("Nome, tamanho e data de cada arquivo; Enter baixa o escolhido."));
    // The filter turns Enter on the table into a download; see eventFilter.
    Tabela->installEventFilter(this);
    v->addWidget(Tabela, 1);
    explicacao->setBuddy(Tabela);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BotaoBaixar = new QPushButton(QStringLiteral("&Baixar"), this);
    BotaoBaixar->setObjectName(QStringLiteral("BotaoBaixar"));
    BotaoBaixar->setAccessibleDescription(QStringLiteral("Grava o arquivo escolhido na pasta de documentos."));
    BotaoFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFecharArquivos"));
    BotaoFechar->setAccessibleDescription(QStringLiteral("Fecha esta janela."));
    // The default button also answers an Enter pressed where no other control takes it.
    BotaoBaixar->setDefault(true);
    botoes->addWidget(BotaoBaixar);
    botoes->addWidget(BotaoFechar);
    v->addLayout(botoes);
    barra_ = new QStatusBar(this);
    barra_->setObjectName(QStringLiteral("BarraArquivosServidor"));
    barra_->setSizeGripEnabled(false);
    v->addWidget(barra_);
    trabalho_ = new TrabalhoJanela(this, barra_);
    // While a download runs, the table still scrolls and sorts; what starts or ends one waits.
    connect(trabalho_, &TrabalhoJanela::emCursoAlterado, this, [this](bool emCurso) {
        BotaoBaixar->setEnabled(!emCurso);
        BotaoFechar->setEnabled(!emCurso);
    });
    connect(BotaoBaixar, &QPushButton::clicked, this, &DialogoArquivosServidor::BaixarClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tabela, &QTableView::doubleClicked, this, &DialogoArquivosServidor::BaixarClick);

    if (parent)
        resize(QSize(parent->window()->width() / 2, parent->window()->height() / 2).expandedTo(QSize(520, 320)));
}

bool DialogoArquivosServidor::carregar()
{
    QList<ArquivoServidor> arquivos;
    try {
        // On failure the model keeps whatever it held before, and the caller gets false.
        arquivos = LerListaArquivosServidor(ConexaoEventos().listar());
    } catch (const ErroDados &e) {
        dialogos_.erro(QStringLiteral("A lista de arquivos não pôde ser obtida: %1").arg(e.mensagem()));
        return false;
    }
    // Rows from an earlier load are dropped, so carregar can be called again to refresh the list.
    modelo_->removeRows(0, modelo_->rowCount());
    const QLocale local;
    for (const ArquivoServidor &a : arquivos) {
        const QDateTime quando = a.momento.toLocalTime();
        modelo_->appendRow({item(a.nome, a.nome.toLower()), item(TamanhoLegivel(a.tamanho), a.tamanho),
                            item(a.momento.isValid() ? local.toString(quando, QLocale::ShortFormat) : QString(),
                                 a.momento.isValid() ? a.momento.toMSecsSinceEpoch() : -1)});
        modelo_->item(modelo_->rowCount() - 1, Tamanho)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The list always opens sorted by name, ascending, with its first row current so that Enter
    // acts at once. An empty list still returns true.
    Tabela->sortByColumn(Nome, Qt::AscendingOrder);
    if (modelo_->rowCount() > 0)
        Tabela->setCurrentIndex(modelo_->index(0, Nome));
    Tabela->setFocus();
    return true;
}

int DialogoArquivosServidor::quantidade() const { return modelo_->rowCount(); }

void DialogoArquivosServidor::BaixarClick()
{
    if (trabalho_->emCurso())
        return; // one download at a time (Enter on the table while one runs)
    const QModelIndex atual = Tabela->currentIndex();
    if (!atual.isValid()) {
        dialogos_.aviso(QStringLiteral("Escolha na lista o arquivo a baixar."));
        return;
    }
    // Sorting reorders the model's own rows, so the current row's index matches the row shown.
    const QString nome = modelo_->item(atual.row(), Nome)->text();
    if (!nomeDeArquivoSeguro(nome)) {
        dialogos_.erro(
            QStringLiteral("O servidor deu ao arquivo o nome \"%1\", que não pode ser gravado na pasta de documentos.")
                .arg(nome));
        return;
    }
    const QString destino = CaminhoNosDocumentos(nome);
    if (!ExisteNoCaminho(destino)) {
        baixar(nome, destino);
        return;
    }
    // The answer arrives through a callback. nome and destino are captured by value, so the
    // download uses exactly the names checked here.
    dialogos_.perguntar(QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?").arg(NomeArquivoLegivel(destino)),
                        [this, nome, destino](Resposta r) {
                            if (r == Resposta::Sim)
                                baixar(nome, destino);
                        });
}

void DialogoArquivosServidor::baixar(const QString &nome, const QString &destino)
{
    trabalho_->iniciar(
        QStringLiteral("Baixando %1").arg(nome),
        [this, nome, destino](AndamentoTrabalho &andamento) -> TrabalhoJanela::Conclusao {
            BaixarNoTrabalho(andamento, nome, destino);
            return [this, nome, destino] {
                dialogos_.aviso(QStringLiteral("Arquivo \"%1\" baixado em: %2").arg(nome, NomeArquivoLegivel(destino)));
            };
        },
        [this, nome](std::exception_ptr falha) {
            dialogos_.erro(
                QStringLiteral("O arquivo \"%1\" não pôde ser baixado: %2").arg(nome, TextoDaFalha(falha)));
        },
        [this] { barra_->showMessage(QStringLiteral("Download cancelado."), 5000); });
}

void DialogoArquivosServidor::reject()
{
    // The job's callbacks capture this, so trabalho_ is ended before the dialog closes.
    trabalho_->encerrar();
    QDialog::reject();
}

bool DialogoArquivosServidor::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == Tabela && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            BaixarClick();
            // The key is consumed here, so the same Enter does not also reach the default button
            // and ask for a second download.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
