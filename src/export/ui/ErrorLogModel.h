#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include "export/ErrorLog.h"

// The error log grid of the export window, in the log's order (SEQ, ID).
// Rows alternate their background by record number; the solution column
// shows the first 250 characters only.
class ErrorLogModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ColStatus, ColSeq, ColTipo, ColId, ColErro, ColSolucao, ColumnCount };

    explicit ErrorLogModel(const ErrorLog &log, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Rows go in by SEQ and ID, anywhere in the list: the grid reloads.
    void reload();

    static int columnWidth(int column);
    // Background of a grid row (0-based); a selected or focused row has its own.
    static QColor rowColour(int row, bool selectedOrFocused);

private:
    const ErrorLog &m_log;
    int m_count = 0;
};
