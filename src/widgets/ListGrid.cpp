/*
 * Sets up a RowSetGrid as a sortable, read-only list whose selection tracks the row set's cursor.
 */
#include "widgets/ListGrid.h"

#include <QHeaderView>

#include "data/ListRoutines.h"
#include "data/RowSetModel.h"

ListGrid::ListGrid(RowSet *set, QWidget *parent) : RowSetGrid(set, parent)
{
    setItemDelegate(new DateTextDelegate(this));
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(21);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setStretchLastSection(true);
    setDarkTitles();
    setCursorFollowsSelection();

    // After a title click sorts the set, the selection moves to the set's current row, wherever
    // sorting put it.
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        ::sortByColumn(listModel(), column);
        selectCurrent();
    });
}

void ListGrid::reload()
{
    listModel()->refresh();
    selectCurrent();
}
