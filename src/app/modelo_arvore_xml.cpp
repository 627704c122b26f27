/*
 * Exposes an ArvoreXml to views by putting each item's number in its index's internal id, with
 * parents, rows and counts read from the tree. Between iniciarReconstrucao and
 * concluirReconstrucao every query answers empty, so a view never reads the tree while it is
 * changing.
 */
#include "app/modelo_arvore_xml.h"

#include "app/lista_imagens.h"
#include "grade/modelo_grid_dados.h"

ModeloArvoreXml::ModeloArvoreXml(const ArvoreXml &arvore, QObject *parent) : QAbstractItemModel(parent), arvore_(arvore)
{
}

QModelIndex ModeloArvoreXml::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, 0, quintptr(arvore_.filho(item(parent), row)));
}

QModelIndex ModeloArvoreXml::parent(const QModelIndex &child) const
{
    if (!child.isValid() || reconstruindo_)
        return {};
    const int pai = arvore_.pai(item(child));
    // The parent's index needs the parent's own row in its parent, which linhaNoPai gives.
    return pai < 0 ? QModelIndex() : createIndex(arvore_.linhaNoPai(pai), 0, quintptr(pai));
}

int ModeloArvoreXml::rowCount(const QModelIndex &parent) const
{
    if (reconstruindo_ || parent.column() > 0)
        return 0;
    return arvore_.quantosFilhos(item(parent));
}

int ModeloArvoreXml::columnCount(const QModelIndex &) const { return 1; }

QVariant ModeloArvoreXml::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || reconstruindo_)
        return {};
    const int i = item(index);
    if (role == Qt::DecorationRole)
        return ListaImagens()[arvore_.tipo(i) == ArvoreXml::Tipo::ComElementos ? kImagemPasta : kImagemFolha];
    if (role != Qt::DisplayRole)
        return {};
    return TextoExibido(arvore_.texto(i));
}

void ModeloArvoreXml::iniciarReconstrucao()
{
    // The flag keeps repeated calls to one beginResetModel, matched by a single endResetModel.
    if (!reconstruindo_) {
        beginResetModel();
        reconstruindo_ = true;
    }
}

void ModeloArvoreXml::concluirReconstrucao()
{
    if (reconstruindo_) {
        reconstruindo_ = false;
        endResetModel();
    }
}

QStringList ModeloArvoreXml::passos(const QModelIndex &index) const
{
    QStringList lista;
    for (int i = item(index); i >= 0; i = arvore_.pai(i)) {
        // An item's text starts with the element's name, which holds no blank; a value
        // follows it after ": ".
        QString nome = arvore_.textoQString(i).section(QLatin1Char(' '), 0, 0);
        // For example, a value item with the text "ns:preco: 10" gives the first word "ns:preco:";
        // the trailing colon is chopped, and the last part after ':' leaves "preco".
        if (arvore_.tipo(i) == ArvoreXml::Tipo::Valor && nome.endsWith(QLatin1Char(':')))
            nome.chop(1);
        lista.prepend(nome.section(QLatin1Char(':'), -1));
    }
    return lista;
}
