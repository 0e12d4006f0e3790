/*
 * Exposes a copy of a StatusList's rows as a flat three-column Qt table. Each row also carries a
 * painted status badge, a caption tooltip and the raw status under Qt::UserRole. Every view call
 * reads only the copy in m_rows. The copy changes only through rowAdded, rowChanged or reload,
 * which pull from the shared list and emit the matching insert, change or reset signals so views
 * stay in step. picture draws the badge on demand and needs no model instance.
 */
#include "export/ui/StatusListModel.h"

#include <QPainter>
#include <QPainterPath>

StatusListModel::StatusListModel(const StatusList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_rows(list.rows())
{
}

int StatusListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a child of a row, and rows have none, so only the invisible root
    // answers the copied row count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatusListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatusListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes past the copy, so an index beyond it gives an empty value instead of reading
    // outside m_rows.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const StatusRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColElemento:
            return row.element;
        case ColRegistros:
            return row.registros;
        case ColArquivo:
            return row.arquivo;
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == ColElemento)
            return picture(row.status);
        break;
    case Qt::ToolTipRole:
        if (index.column() == ColElemento)
            return StatusList::pictureCaption(row.status);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColRegistros)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    // Qt::UserRole answers the raw status code in every column, not only beside the name.
    case Qt::UserRole:
        return row.status;
    }
    return QVariant();
}

QVariant StatusListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display fall back to the base class defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColElemento:
        return QStringLiteral("Nome do Elemento");
    case ColRegistros:
        return QStringLiteral("Registros");
    case ColArquivo:
        return QStringLiteral("Arquivo");
    }
    return QVariant();
}

Qt::ItemFlags StatusListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void StatusListModel::rowAdded(int index)
{
    // A row is appended only when the index is exactly the next row of the copy and the list
    // already holds it. With 3 copied rows, rowAdded(3) on a 4-row list inserts one row, while
    // rowAdded(0) after the list was cleared reloads everything.
    if (index != m_rows.size() || index >= m_list.rows().size()) {
        reload();
        return;
    }
    beginInsertRows(QModelIndex(), index, index);
    m_rows.append(m_list.rows().at(index));
    endInsertRows();
}

void StatusListModel::rowChanged(int index)
{
    // A copy longer than the list means the list was cleared and refilled, so the whole copy is
    // replaced instead of one row.
    if (index < 0 || index >= m_rows.size() || m_rows.size() > m_list.rows().size()) {
        reload();
        return;
    }
    m_rows[index] = m_list.rows().at(index);
    // The change spans from the first column to the last, since any of the row's fields may
    // differ.
    Q_EMIT dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

void StatusListModel::reload()
{
    beginResetModel();
    m_rows = m_list.rows();
    endResetModel();
}

QPixmap StatusListModel::picture(const QString &status, int size)
{
    QColor fill;
    // Only these four codes get a badge; any other status returns before anything is painted.
    if (status == QLatin1String("1"))
        fill = QColor(46, 160, 67);
    else if (status == QLatin1String("0"))
        fill = QColor(209, 36, 47);
    else if (status == QLatin1String("2"))
        fill = QColor(240, 190, 30);
    else if (status == QLatin1String("3"))
        fill = QColor(150, 150, 150);
    else
        return QPixmap();

    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    // The circle is inset half a pixel and shrunk by one so the one-pixel outline stays inside the
    // pixmap.
    p.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));

    // The mark's width grows with the size but never drops below 1.5; at the default size of 16 it
    // is 2.
    QPen mark(Qt::white, qMax(1.5, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    if (status == QLatin1String("1")) {
        QPainterPath tick;
        tick.moveTo(s * 0.27, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.69);
        tick.lineTo(s * 0.74, s * 0.33);
        p.drawPath(tick);
    } else if (status == QLatin1String("0")) {
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    } else if (status == QLatin1String("2")) {
        // Three dots: still being filled.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 80, 0));
        // At size 16 each dot has a radius of about 1.45, centred at 28, 50 and 72 percent of the
        // width.
        const qreal r = s / 11;
        for (const qreal x : {0.28, 0.5, 0.72})
            p.drawEllipse(QPointF(s * x, s * 0.5), r, r);
    } else {
        // Only status "3" reaches this branch, as other codes returned before painting.
        p.drawLine(QPointF(s * 0.28, s * 0.5), QPointF(s * 0.72, s * 0.5));
    }
    return pix;
}
