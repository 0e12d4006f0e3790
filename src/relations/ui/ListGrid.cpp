/*
 * Shows a row set read-only through a RowSetModel that the view creates as its child. Rows are
 * selected whole, one at a time, and dates are drawn by a delegate. Header clicks sort through
 * ORDENA_COLUNA and then select the set's current row again. Each change of the grid's current row
 * seeks the set to match. A double-click or Enter emits rowChosen. The owner calls reload after
 * opening or moving the set, and detach before the set is destroyed.
 */
#include "relations/ui/ListGrid.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "data/ListRoutines.h"
#include "data/RowSetModel.h"

namespace {

// Only QDate values are formatted, with zero-padded day and month and a four-digit year; every
// other value keeps the default text.
class DateTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

ListGrid::ListGrid(RowSet *set, QWidget *parent) : QTableView(parent), m_model(new RowSetModel(set, this))
{
    setModel(m_model);
    setItemDelegate(new DateTextDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(21);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setStretchLastSection(true);
    QPalette titlePalette = titles->palette();
    titlePalette.setColor(QPalette::Button, QColor(51, 98, 115));
    titlePalette.setColor(QPalette::ButtonText, Qt::white);
    titles->setPalette(titlePalette);

    // After the sort the set's current row is selected again and scrolled into view.
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        ORDENA_COLUNA(m_model, column);
        selectCurrent();
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT rowChosen(index.row());
    });
    // The set's cursor follows the grid only while a set is attached and open; after detach,
    // selection changes do nothing to it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && rowSet() && rowSet()->isOpen()) {
                    rowSet()->seek(current.row());
                    Q_EMIT currentRowMoved(current.row());
                }
            });
}

RowSet *ListGrid::rowSet() const
{
    return m_model->rowSet();
}

void ListGrid::reload()
{
    m_model->refresh();
    selectCurrent();
}

void ListGrid::selectCurrent()
{
    const RowSet *set = rowSet();
    // A negative position means the set has no current row, so nothing is selected.
    if (set && set->isOpen() && set->position() >= 0) {
        selectRow(set->position());
        scrollTo(m_model->index(set->position(), 0));
    }
}

void ListGrid::detach()
{
    m_model->setRowSet(nullptr);
}

void ListGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter on a valid current row emits rowChosen and returns without calling the base view. With
    // no current row, the key goes to QTableView as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT rowChosen(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}
