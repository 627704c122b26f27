/*
 * Presents an ArvoreJson as a one-column tree. Each index points at the Grupo holding its item,
 * and its row is the item's place in that group's children. grupoDe builds a group the first time
 * it is needed and keeps it in its parent's subgrupos, so later indexes reuse the same pointer.
 * Texts are cached by group and row, and definirArvore drops all groups and texts within one model
 * reset.
 */
#include "app/modelo_arvore_json.h"

#include "app/lista_imagens.h"

#include <limits>
#include <unordered_map>
#include <vector>

struct ModeloArvoreJson::Grupo {
    Grupo *pai = nullptr;
    // The row of this group's item in its parent, so parent() can build that item's index without
    // searching.
    int linhaNoPai = 0;
    ArvoreJson::No no; // the item whose children these are
    bool lido = false;
    std::vector<ArvoreJson::No> filhos;
    std::unordered_map<int, std::unique_ptr<Grupo>> subgrupos;
};

ModeloArvoreJson::ModeloArvoreJson(QObject *parent)
    : QAbstractItemModel(parent), arvore_(std::make_shared<ArvoreJson>()), raiz_(std::make_unique<Grupo>())
{
    raiz_->lido = true;
}

ModeloArvoreJson::~ModeloArvoreJson() = default;

void ModeloArvoreJson::definirArvore(std::shared_ptr<const ArvoreJson> arvore)
{
    beginResetModel();
    // A null tree is swapped for an empty one, so arvore_ is never null.
    arvore_ = arvore ? std::move(arvore) : std::make_shared<ArvoreJson>();
    raiz_ = std::make_unique<Grupo>();
    raiz_->lido = true;
    // The invisible root holds one item: the document itself.
    if (!arvore_->vazia())
        raiz_->filhos.push_back(arvore_->raiz());
    textos_.clear();
    endResetModel();
}

ModeloArvoreJson::Grupo *ModeloArvoreJson::grupoQueContem(const QModelIndex &index) const
{
    return static_cast<Grupo *>(index.internalPointer());
}

const ArvoreJson::No &ModeloArvoreJson::noDe(const QModelIndex &index) const
{
    return grupoQueContem(index)->filhos[std::size_t(index.row())];
}

ModeloArvoreJson::Grupo *ModeloArvoreJson::grupoDe(const QModelIndex &index) const
{
    Grupo *grupo = raiz_.get();
    if (index.isValid()) {
        Grupo *pai = grupoQueContem(index);
        // operator[] adds an empty slot on the first visit to this row; the group is then built
        // from the parent's child at that row.
        std::unique_ptr<Grupo> &sub = pai->subgrupos[index.row()];
        if (!sub) {
            sub = std::make_unique<Grupo>();
            sub->pai = pai;
            sub->linhaNoPai = index.row();
            sub->no = pai->filhos[std::size_t(index.row())];
        }
        grupo = sub.get();
    }
    // Both rowCount and index come through here, and only the first call for a group reads the
    // tree.
    if (!grupo->lido) {
        grupo->filhos = arvore_->filhos(grupo->no);
        grupo->lido = true;
    }
    return grupo;
}

QModelIndex ModeloArvoreJson::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    Grupo *grupo = grupoDe(parent);
    if (std::size_t(row) >= grupo->filhos.size())
        return {};
    return createIndex(row, 0, grupo);
}

QModelIndex ModeloArvoreJson::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    Grupo *grupo = grupoQueContem(index);
    if (grupo == raiz_.get())
        return {};
    return createIndex(grupo->linhaNoPai, 0, grupo->pai);
}

int ModeloArvoreJson::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const std::size_t n = grupoDe(parent)->filhos.size();
    // A count beyond the int range that Qt uses for rows is clipped to its maximum.
    return int(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

int ModeloArvoreJson::columnCount(const QModelIndex &) const { return 1; }

bool ModeloArvoreJson::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !raiz_->filhos.empty();
    if (parent.column() != 0)
        return false;
    // Answered from the count read with the item, without reading its children.
    const ArvoreJson::No &no = noDe(parent);
    return arvore_->agrupa(no) && no.filhos > 0;
}

QVariant ModeloArvoreJson::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ArvoreJson::No &no = noDe(index);
    if (role == Qt::DecorationRole)
        return ListaImagens()[arvore_->agrupa(no) ? kImagemPasta : kImagemFolha];
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // A group pointer and a row name an item for the model's life; the cache keeps up to 20000
    // texts and evicts the least recently used.
    const QPair<const void *, int> chave(index.internalPointer(), index.row());
    if (const QString *guardado = textos_.object(chave))
        return *guardado;
    const Grupo *grupo = grupoQueContem(index);
    const std::string texto =
        grupo == raiz_.get() ? arvore_->textoDocumento() : arvore_->textoFilho(no, std::size_t(index.row()));
    auto *novo = new QString(QString::fromUtf8(texto.data(), qsizetype(texto.size())));
    // The cache owns novo once it is inserted, so the copy to return is taken first.
    const QString copia = *novo;
    textos_.insert(chave, novo);
    return copia;
}

QStringList ModeloArvoreJson::passos(const QModelIndex &index) const
{
    QStringList lista;
    // Walking up through parent() and prepending each name keeps the list in top-down order.
    for (QModelIndex i = index; i.isValid(); i = parent(i)) {
        const std::string nome = arvore_->nomeDoMembro(noDe(i));
        if (!nome.empty())
            lista.prepend(QString::fromStdString(nome));
    }
    return lista;
}
