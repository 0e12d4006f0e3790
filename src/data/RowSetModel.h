#pragma once

#include <QAbstractTableModel>
#include <QHash>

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
};
