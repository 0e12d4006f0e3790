#pragma once

#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class RowSet;
class RowSetModel;
class UserDialogs;

// A grid over a row set, the base of every list and editing grid of the
// program: one model over the set (the set is not owned), one row selected
// at a time, no row numbers, no editing unless the caller allows it.
//
// The grid outlives its window's members: a window whose row set is a member
// detaches the grid in its destructor, before the set goes (a window's
// members die before the widgets it owns, and hiding it still paints).
class RowSetGrid : public QTableView {
    Q_OBJECT

public:
    // With a model of its own over set.
    explicit RowSetGrid(RowSet *set, QWidget *parent = nullptr);
    // Over the caller's model (a subclass with its own titles, for example).
    explicit RowSetGrid(RowSetModel *model, QWidget *parent = nullptr);

    RowSetModel *listModel() const { return m_model; }
    RowSet *rowSet() const;
    // Selects the set's current row and scrolls to it.
    void selectCurrent();
    // Forgets the row set.
    void detach();
    // The set's cursor follows the selected row (currentRowMoved tells).
    void setCursorFollowsSelection();
    // The title row of the lists: dark slate with white titles.
    void setDarkTitles();

    // Row colours of the lists that paint their rows: odd and even row
    // numbers counted from 1, and the current row.
    static QColor oddRow();
    static QColor evenRow();
    static QColor currentRow();

    // A value typed in a cell and refused is said with dialogs, once the
    // cell's editor has closed.
    void sayRefusals(UserDialogs &dialogs);
    // Says now what a commit just refused, before what follows it (a save).
    void sayPendingRefusals();

Q_SIGNALS:
    // A typed value was refused and the cell kept what it held; message says why.
    void valueRefused(const QString &message);
    // A double-click or Enter on a row (Enter only when someone listens).
    void rowChosen(int row);
    void currentRowMoved(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setUp();

    RowSetModel *m_model;
};

// What the delegates of the grids share. An editor of a text column of the
// set's update table takes no more characters than the column holds.
void limitToColumnWidth(QWidget *editor, const QModelIndex &index);
// The grid holding editor tells (valueRefused) why the typed value was not
// taken; queued, so that no message comes up while the editor closes.
void refuseCellValue(QWidget *editor, const QString &message);
// Qt closes a masked cell editor left for another cell with its mask half
// filled, without a commit: true when event is such a leave of editor (a
// QLineEdit with something typed), for its delegate to refuse the text.
bool leavesUnfinishedMask(QObject *editor, QEvent *event);
// Why a typed date is refused: impossible, or not typed to its end.
QString refusedDateMessage(const QString &typed);

// Dates as dd/mm/yyyy, whatever the locale.
class DateTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Paints a row-set grid: rows in two alternating colours, the selected row
// highlighted, an empty cell of the highlighted field in light red and rows
// with unsaved changes in bold. Dates are typed in a MaskedDateEdit.
class RowSetDelegate : public DateTextDelegate {
    Q_OBJECT

public:
    // An invalid selected colour paints the selected row in the palette's
    // highlight; a colour of its own paints the selected or focused row with
    // it, in black.
    struct Colours {
        QColor odd = QColor(255, 255, 255);
        QColor even = QColor(226, 239, 239);
        QColor selected;
    };

    RowSetDelegate(RowSetModel *model, const QString &highlightEmptyField, QObject *parent);
    RowSetDelegate(RowSetModel *model, const Colours &colours, QObject *parent);

    static QColor emptyCell();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Checks typed text before it reaches a field: a non-empty message refuses it.
    using Check = std::function<QString(const QString &field, const QString &typed)>;
    void setCheck(Check check) { m_check = std::move(check); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool isDate(const QModelIndex &index) const;

    Check m_check;
    RowSetModel *m_model;
    QString m_highlight;
    Colours m_colours;
};

// A grid column: the field shown, its title and width, and whether the user
// may type in it.
struct GridColumn {
    QString field;
    QString title;
    int width = 80;
    bool editable = false;
};

// Shows the model's fields as columns says, in that order, and hides the others.
void showColumns(QTableView *grid, RowSetModel *model, const QList<GridColumn> &columns);

// A grid over model painted by a RowSetDelegate (highlightEmptyField may be
// empty); editable grids open a cell's editor on a double-click or a key.
RowSetGrid *rowSetGrid(RowSetModel *model, const QString &highlightEmptyField, bool editable, QWidget *parent);
