#pragma once

#include <QTableView>

class RowSet;
class RowSetModel;

// The read-only list of a data window or a search window over a row set:
// whole rows, no editing, dates as dd/mm/yyyy, and titles that sort through
// the shared column sort (ORDENA_COLUNA). The row set is not owned.
class ListGrid : public QTableView {
    Q_OBJECT

public:
    explicit ListGrid(RowSet *set, QWidget *parent = nullptr);

    RowSetModel *listModel() const { return m_model; }
    RowSet *rowSet() const;
    // After the set was opened, moved or sorted: shows its rows and selects
    // its current row.
    void reload();
    void selectCurrent();
    // Forgets the row set; its owner calls this before the set goes away
    // (a window's members die before the widgets it owns).
    void detach();

Q_SIGNALS:
    // A double-click or Enter on a row.
    void rowChosen(int row);
    // The selection moved to another row (the set's cursor follows).
    void currentRowMoved(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    RowSetModel *m_model;
};
