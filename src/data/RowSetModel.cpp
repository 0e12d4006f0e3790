#include "data/RowSetModel.h"

RowSetModel::RowSetModel(RowSet *set, QObject *parent) : QAbstractTableModel(parent), m_set(set) {}

void RowSetModel::setRowSet(RowSet *set)
{
    beginResetModel();
    m_set = set;
    endResetModel();
}

void RowSetModel::setHeader(const QString &field, const QString &title)
{
    m_headers.insert(field.toUpper(), title);
}

void RowSetModel::setReadOnly(const QString &field, bool readOnly)
{
    m_readOnly.insert(field.toUpper(), readOnly);
}

void RowSetModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_set ? 0 : m_set->rowCount();
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_set ? 0 : m_set->fieldCount();
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_set || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_set->value(index.row(), index.column());
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_set || role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString name = m_set->fieldName(section);
    return m_headers.value(name.toUpper(), name);
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_set || !index.isValid())
        return f;
    const QString name = m_set->fieldName(index.column());
    if (m_set->isUpdatable(name) && !m_readOnly.value(name.toUpper(), false))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RowSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_set || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int before = m_set->rowCount();
    if (m_set->position() != index.row() && !m_set->seek(index.row()))
        return false;
    // Moving may have posted another row, which can reorder or hide rows.
    if (m_set->rowCount() != before || !m_set->index().isEmpty() || m_set->isFiltered()) {
        refresh();
        if (index.row() >= m_set->rowCount() || !m_set->seek(index.row()))
            return false;
    }
    if (!m_set->edit() || !m_set->setValue(m_set->fieldName(index.column()), value))
        return false;
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

void RowSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_set || column < 0 || column >= m_set->fieldCount())
        return;
    beginResetModel();
    m_set->setIndex({{m_set->fieldName(column), order == Qt::DescendingOrder, false}});
    endResetModel();
}
