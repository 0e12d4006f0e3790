#pragma once

#include <QAbstractTableModel>
#include <QPixmap>

#include "export/StatusList.h"

// The status list of the export window: "Nome do Elemento", "Registros",
// "Arquivo", with the row's status picture beside the element name. It keeps
// a copy of the run's rows, taken when it is told a row was added or changed:
// the run appends to its list on another thread while the view paints.
class StatusListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ColElemento, ColRegistros, ColArquivo, ColumnCount };

    explicit StatusListModel(const StatusList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A run clears the list without telling anyone: a row added at another
    // place than the end means the list started over.
    void rowAdded(int index);
    void rowChanged(int index);
    void reload();

    // The picture of a status ("1", "0", "2", "3"); a null pixmap otherwise.
    static QPixmap picture(const QString &status, int size = 16);

private:
    const StatusList &m_list;
    QList<StatusRow> m_rows;
};
