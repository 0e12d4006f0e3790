#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <functional>

#include "data/RowSet.h"

// Table model over a RowSet for the grids. The set is not owned. Edits made
// through the model go to the set's edit buffer (posted when the cursor
// moves, as in the set); changes made to the set directly (open, post,
// apply, filters) are announced with refresh().
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RowSetModel(RowSet *set = nullptr, QObject *parent = nullptr);

    void setRowSet(RowSet *set);
    RowSet *rowSet() const { return m_set; }
    // Column title; the field name when none is given.
    void setHeader(const QString &field, const QString &title);
    void setReadOnly(const QString &field, bool readOnly);
    void refresh();

    // The columns shown, in order, by field name (all of the set's fields, in
    // its order, until set). A name the set lacks is a computed column.
    void setColumns(const QStringList &fields);
    QString fieldAt(int column) const;
    int columnOf(const QString &field) const;
    // A check box storing checked or unchecked text in field.
    void setCheckColumn(const QString &field, const QString &checked, const QString &unchecked);
    // A display-only column worked out from the row of the view.
    using Computed = std::function<QVariant(int row)>;
    void setComputed(const QString &name, Computed value);
    // The look of a cell: asked for the background, foreground, font and
    // alignment roles; an invalid QVariant leaves the view's own.
    using CellStyle = std::function<QVariant(int row, const QString &field, int role)>;
    void setCellStyle(CellStyle style);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    RowSet *m_set = nullptr;
    QHash<QString, QString> m_headers;
    QHash<QString, bool> m_readOnly;
    QStringList m_columns;
    QHash<QString, QPair<QString, QString>> m_checks;
    QHash<QString, Computed> m_computed;
    CellStyle m_style;
};
