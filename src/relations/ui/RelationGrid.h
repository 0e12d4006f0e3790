#pragma once

#include <QStyledItemDelegate>

#include <functional>

#include "widgets/RowSetGrid.h"

// The editing grid of the relationship windows over a row set: rows are
// changed in place, never added or removed (Insert and moving past the last
// row add nothing); F2 asks the window for its picker instead of editing;
// rows alternate between two colours and the current row is highlighted.
// The row set is not owned.
class RelationGrid : public RowSetGrid {
    Q_OBJECT

public:
    explicit RelationGrid(RowSet *set, QWidget *parent = nullptr);

    RowSetModel *gridModel() const { return listModel(); }
    // Shown columns with their titles, in order (field names; a name the set
    // lacks is a computed column of the model).
    void setColumns(const QList<QPair<QString, QString>> &columns);
    // After the set was opened or changed outside the grid.
    void reload();
    // Selects the set's current row, in the current column.
    void selectCurrent();
    // Takes what the open cell editor holds, as leaving the cell would.
    void commitEdit();

    // On top of the list colours every relationship grid shares.
    static QColor missingCell();
    static QColor missingCurrentCell();

    // Colour of a cell whose value must be filled: on top of the row colours.
    using Missing = std::function<bool(int row, const QString &field)>;
    void setMissing(Missing missing);
    void setAlignment(const QString &field, Qt::Alignment alignment);
    // Widths of the first columns, applied whenever the rows are shown.
    void setWidths(const QList<int> &widths) { m_widths = widths; }

Q_SIGNALS:
    void pickRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QVariant cellStyle(int row, const QString &field, int role) const;

    Missing m_missing;
    QHash<QString, Qt::Alignment> m_alignment;
    QList<int> m_widths;
};

// The editor of a text cell: its length, an input mask, digits only, and
// where the typed text goes (the model by default).
class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct Options {
        int maxLength = 0;
        QString inputMask;
        bool digitsOnly = false;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // Refuses typed text with the message it returns (empty: taken); the
        // cell keeps what it held and the grid says why.
        std::function<QString(const QModelIndex &index, const QString &text)> check;
        // Takes the typed text instead of the model; false keeps the cell as it was.
        std::function<bool(const QModelIndex &index, const QString &text)> commit;
        // A "..." button drawn at the cell's right end; a click calls it.
        std::function<void(const QModelIndex &index)> button;
    };

    TextCellDelegate(Options options, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect buttonRect(const QRect &cell);
    static QString incompleteCodeMessage(const QString &typed);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Options m_options;
};
