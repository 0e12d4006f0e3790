/*
 * Shows a RowSet as a flat Qt table. The rows are the set's rows. The columns are either all of
 * the set's fields or the names given to setColumns. Per-column options in hashes keyed by
 * upper-case name add headers, read-only flags, check boxes and computed values. data reads values
 * straight from the set, setData moves the set's cursor to the edited row and writes through its
 * edit buffer, and sort installs a one-field index. Changes to rows or columns are announced with
 * a full model reset.
 */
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
    // Option hashes are stored and looked up with upper-case keys, so field case does not matter
    // for headers, read-only flags, checks or computed columns.
    m_headers.insert(field.toUpper(), title);
}

void RowSetModel::setReadOnly(const QString &field, bool readOnly)
{
    m_readOnly.insert(field.toUpper(), readOnly);
}

void RowSetModel::refresh()
{
    // An empty reset makes views re-read everything after the set has changed outside the model.
    beginResetModel();
    endResetModel();
}

void RowSetModel::setColumns(const QStringList &fields)
{
    beginResetModel();
    m_columns = fields;
    endResetModel();
}

QString RowSetModel::fieldAt(int column) const
{
    // With chosen columns, a column past the end of the list gives an empty name.
    if (!m_columns.isEmpty())
        return m_columns.value(column);
    return m_set ? m_set->fieldName(column) : QString();
}

int RowSetModel::columnOf(const QString &field) const
{
    // Against chosen columns the name must match exactly, case included; otherwise the set's
    // fieldIndex decides.
    if (!m_columns.isEmpty())
        return int(m_columns.indexOf(field));
    return m_set ? m_set->fieldIndex(field) : -1;
}

void RowSetModel::setCheckColumn(const QString &field, const QString &checked, const QString &unchecked)
{
    m_checks.insert(field.toUpper(), {checked, unchecked});
}

void RowSetModel::setComputed(const QString &name, Computed value)
{
    m_computed.insert(name.toUpper(), std::move(value));
}

void RowSetModel::setCellStyle(CellStyle style)
{
    m_style = std::move(style);
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_set ? 0 : m_set->rowCount();
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_set)
        return 0;
    // Columns chosen by name show only once the set knows its fields.
    if (!m_columns.isEmpty())
        return m_set->fieldCount() > 0 ? int(m_columns.size()) : 0;
    return m_set->fieldCount();
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_set || !index.isValid())
        return QVariant();
    const QString field = fieldAt(index.column());
    const QString upper = field.toUpper();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Check-box columns show no text; their state comes only through CheckStateRole.
        if (m_checks.contains(upper))
            return QVariant();
        if (const auto c = m_computed.constFind(upper); c != m_computed.cend())
            return (*c)(index.row());
        if (const QVariant v = m_set->value(index.row(), m_set->fieldIndex(field)); !v.isNull())
            return v;
        return QVariant(); // a typed null would show as 0
    case Qt::CheckStateRole:
        if (const auto c = m_checks.constFind(upper); c != m_checks.cend())
            return m_set->value(index.row(), m_set->fieldIndex(field)).toString() == c->first ? Qt::Checked
                                                                                                : Qt::Unchecked;
        return QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
    case Qt::TextAlignmentRole:
        return m_style ? m_style(index.row(), field, role) : QVariant();
    default:
        return QVariant();
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_set || role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString name = fieldAt(section);
    return m_headers.value(name.toUpper(), name);
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_set || !index.isValid())
        return f;
    const QString name = fieldAt(index.column());
    // A computed column, which has no field in the set, always stays uneditable, like a field that
    // is not updatable or is marked read-only.
    if (m_set->fieldIndex(name) < 0 || !m_set->isUpdatable(name) || m_readOnly.value(name.toUpper(), false))
        return f;
    return f | (m_checks.contains(name.toUpper()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool RowSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_set || !index.isValid())
        return false;
    const QString field = fieldAt(index.column());
    const auto check = m_checks.constFind(field.toUpper());
    const bool checkBox = check != m_checks.cend();
    if (checkBox ? role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable)
                 : role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int before = m_set->rowCount();
    // Seeking to another row may post the current edit, which can change the row count or the row
    // order. The model is then reset and the target index checked again before editing.
    const bool moved = m_set->position() != index.row();
    if (moved && !m_set->seek(index.row()))
        return false;
    // Moving may have posted another row, which can reorder or hide rows.
    if (moved && (m_set->rowCount() != before || !m_set->index().isEmpty() || m_set->isFiltered())) {
        refresh();
        if (index.row() >= m_set->rowCount() || !m_set->seek(index.row()))
            return false;
    }
    const QVariant stored =
        checkBox ? QVariant(Qt::CheckState(value.toInt()) == Qt::Checked ? check->first : check->second) : value;
    if (!m_set->edit() || !m_set->setValue(field, stored))
        return false;
    // The whole row, from column 0 to the last, is reported as changed.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

void RowSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_set)
        return;
    const QString field = fieldAt(column);
    if (m_set->fieldIndex(field) < 0)
        return;
    beginResetModel();
    // Replaces the set's index with one on this field, descending for Qt::DescendingOrder. The
    // reset covers the reordered rows.
    m_set->setIndex({{field, order == Qt::DescendingOrder, false}});
    endResetModel();
}
