/*
 * Presents a GridDados to a Qt view one row and one column in: view (row r, column c) is grid cell
 * (c+1, r+1), and the grid's labels become the headers. TextoExibido cuts the displayed text while
 * editing gets the full cell, and nested suspensions wrap a bulk fill in one model reset.
 */
#include "grade/modelo_grid_dados.h"

QString TextoExibido(std::string_view texto)
{
    constexpr std::size_t kMaximoExibido = 4096; // more than any column is wide
    if (texto.size() <= kMaximoExibido)
        return QString::fromUtf8(texto.data(), qsizetype(texto.size()));
    QString inicio = QString::fromUtf8(texto.data(), qsizetype(kMaximoExibido));
    // A multi-byte character cut at the byte limit decodes to U+FFFD, which is dropped before the
    // ellipsis is added.
    if (inicio.endsWith(QChar::ReplacementCharacter)) // a character cut in half
        inicio.chop(1);
    return inicio + QStringLiteral("…");
}

ModeloGridDados::ModeloGridDados(GridDados &grade, QObject *parent) : QAbstractTableModel(parent), grade_(grade) {}

int ModeloGridDados::rowCount(const QModelIndex &parent) const
{
    // Reporting zero while suspended keeps the view from reading cells mid-fill. The minus one
    // hides the label row, and max turns an empty grid's -1 into 0.
    return parent.isValid() || suspensoes_ > 0 ? 0 : std::max(0, grade_.rowCount() - 1);
}

int ModeloGridDados::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || suspensoes_ > 0 ? 0 : std::max(0, grade_.columnCount() - 1);
}

QVariant ModeloGridDados::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const std::string_view texto = grade_.celulaUtf8(index.column() + 1, index.row() + 1);
    // Editing gets the whole text.
    return role == Qt::DisplayRole ? TextoExibido(texto) : QString::fromUtf8(texto.data(), qsizetype(texto.size()));
}

bool ModeloGridDados::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    grade_.setCelula(index.column() + 1, index.row() + 1, value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant ModeloGridDados::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? grade_.celula(section + 1, 0) : grade_.celula(0, section + 1);
}

Qt::ItemFlags ModeloGridDados::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void ModeloGridDados::suspenderAtualizacao()
{
    if (suspensoes_++ == 0)
        beginResetModel();
}

void ModeloGridDados::retomarAtualizacao()
{
    if (suspensoes_ == 0)
        return;
    // Only the outermost suspension began a reset, so only the last resume ends it and tells views
    // to reapply the look. An unmatched resume returns above.
    if (--suspensoes_ == 0) {
        endResetModel();
        emit aparenciaAlterada();
    }
}
