#pragma once

#include "widgets/RowSetGrid.h"

// The read-only list of a data window or a search window over a row set:
// whole rows, alternating colours, dates as dd/mm/yyyy, the set's cursor on
// the selected row, and titles that sort through the shared column sort
// (sortByColumn). The row set is not owned.
class ListGrid : public RowSetGrid {
    Q_OBJECT

public:
    explicit ListGrid(RowSet *set, QWidget *parent = nullptr);

    // After the set was opened, moved or sorted: shows its rows and selects
    // its current row.
    void reload();
};
