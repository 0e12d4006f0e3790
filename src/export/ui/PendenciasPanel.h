#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "export/Pendencias.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Pendências" tab of the export window: the run's findings grouped by
// rule (count and severity), then by record with its fix, filtered by state.
class PendenciasPanel : public QWidget {
    Q_OBJECT

public:
    explicit PendenciasPanel(QWidget *parent = nullptr);

    // What the filter offers, in its order.
    enum class Filter { Abertas, Todas, Novas, Continuam, Resolvidas, Justificadas };

    void setEntries(const QList<PendenciaEntry> &entries);
    const QList<PendenciaEntry> &entries() const { return m_entries; }
    void setFilter(Filter filter);

    // Called on a double-click on a finding's row; false when no window of
    // the module fixes that record (its fix text names the host's menu).
    using OpenRecord = std::function<bool(const HostRecord &record)>;
    void setOpenRecord(OpenRecord open) { m_open = std::move(open); }
    // Called by "Justificar": the finding, and whether it is being justified
    // (true) or its justification taken back (false).
    using Justify = std::function<void(const PendenciaEntry &entry, bool justify)>;
    void setJustify(Justify justify) { m_justify = std::move(justify); }

    QTreeWidget *tree() const { return m_tree; }
    QComboBox *filterBox() const { return m_filter; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *btnJustificar() const { return m_justifyButton; }
    // The entry of a finding's row; null for a rule's row.
    const PendenciaEntry *entryOf(QTreeWidgetItem *item) const;
    // Opens the window of the item's record, as a double-click does.
    bool openItem(QTreeWidgetItem *item);

private:
    void rebuild();
    bool shows(const PendenciaEntry &e) const;
    void currentChanged();

    QList<PendenciaEntry> m_entries;
    QComboBox *m_filter;
    QLabel *m_count;
    QTreeWidget *m_tree;
    QPushButton *m_justifyButton;
    OpenRecord m_open;
    Justify m_justify;
};
