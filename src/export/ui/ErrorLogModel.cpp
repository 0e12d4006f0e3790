/*
 * Shows the rows of an ErrorLog it only references, as a flat table with six fixed columns, for
 * the export window's error grid. The row count is cached when the model is built and refreshed
 * only by reload(), which resets the model, so the owner must call reload() whenever the log's
 * rows change. data() checks each row against the live log, so a stale cached count never reads
 * past its end. The static column widths and row colours can be used by views and delegates
 * without an instance.
 */
#include "export/ui/ErrorLogModel.h"

ErrorLogModel::ErrorLogModel(const ErrorLog &log, QObject *parent)
    : QAbstractTableModel(parent), m_log(log), m_count(int(log.rows().size()))
{
}

int ErrorLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int ErrorLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ErrorLogModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the log itself, not m_count: the log may have shrunk before
    // reload() ran.
    if (!index.isValid() || index.row() >= m_log.rows().size())
        return QVariant();
    const ErrorRow &e = m_log.rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColStatus:
            return e.status;
        case ColSeq:
            return e.seq;
        case ColTipo:
            return e.tipo;
        case ColId:
            return e.id;
        case ColErro:
            return e.erro;
        case ColSolucao:
            return e.resumoSolucao();
        }
        break;
    case Qt::ToolTipRole:
        if (index.column() == ColErro)
            return e.erro;
        if (index.column() == ColSolucao)
            return e.resumoSolucao();
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColStatus || index.column() == ColSeq)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The model always passes false, so it gives only the alternating colours; the selected
        // colour is for callers that draw selection themselves.
        return rowColour(index.row(), false);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    }
    return QVariant();
}

QVariant ErrorLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole && (section == ColStatus || section == ColSeq))
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColStatus:
        return QStringLiteral("...");
    case ColSeq:
        return QStringLiteral("SEQ");
    case ColTipo:
        return QStringLiteral("TIPO");
    case ColId:
        return QStringLiteral("CHAVE");
    case ColErro:
        return QStringLiteral("ERRO");
    case ColSolucao:
        return QStringLiteral("SOLUÇÃO");
    }
    return QVariant();
}

Qt::ItemFlags ErrorLogModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ErrorLogModel::reload()
{
    // A full reset rather than row inserts, because rows can be added anywhere in the list.
    beginResetModel();
    m_count = int(m_log.rows().size());
    endResetModel();
}

int ErrorLogModel::columnWidth(int column)
{
    static const int widths[ColumnCount] = {20, 23, 163, 84, 294, 195};
    // Any column outside 0..5 gets width 0.
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

QColor ErrorLogModel::rowColour(int row, bool selectedOrFocused)
{
    if (selectedOrFocused)
        return QColor(255, 184, 149);
    // Record numbers start at 1: the first row is odd.
    return (row + 1) % 2 == 1 ? QColor(226, 241, 241) : QColor(184, 220, 220);
}
