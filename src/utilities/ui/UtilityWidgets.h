#pragma once

#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

class QLabel;
class QPushButton;
class QTableView;
class RowSetModel;

// Pieces the maintenance windows share.

// The coloured band with a window's title at the top of the window.
QLabel *titleBand(const QString &text, QWidget *parent);

// A button that Enter in a text field never presses by accident.
QPushButton *plainButton(const QString &text, QWidget *parent, int minimumWidth = 90);

// A date typed as dd/mm/yyyy that may be left empty.
class MaskedDateEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit MaskedDateEdit(QWidget *parent = nullptr);

    // Nothing typed.
    bool isBlank() const;
    // The date typed; null when blank or not a real date.
    QDate date() const;
    void setDate(const QDate &date);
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

// A grid over model, a whole row selected at a time, painted by a
// RowSetDelegate (highlightEmptyField may be empty); editable grids open a
// cell's editor on a double-click or a key.
QTableView *rowSetGrid(RowSetModel *model, const QString &highlightEmptyField, bool editable, QWidget *parent);

// Paints a row-set grid: alternating rows, the selected row highlighted, an
// empty cell of the highlighted field in light red and rows with unsaved
// changes in bold. Dates show as dd/mm/yyyy and are typed in a MaskedDateEdit.
class RowSetDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    RowSetDelegate(RowSetModel *model, const QString &highlightEmptyField, QObject *parent);

    static QColor oddRow();
    static QColor evenRow();
    static QColor emptyCell();

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    bool isDate(const QModelIndex &index) const;

    RowSetModel *m_model;
    QString m_highlight;
};
