#pragma once

#include <QList>
#include <QString>

#include "court/FieldConversions.h"
#include "export/entries/ItemKinds.h"

class RunContext;

// What the item writers share during one accounting-entries file: the run,
// the revenue-code map and the resource-source table (each read once per
// run), and the file's error-status flag.
class ItemContext {
public:
    explicit ItemContext(RunContext &run);

    RunContext &run() const { return m_run; }
    // The exercise year of the run, as the header's "aux:anoReferencia".
    QString year() const;

    // Logs a data problem found by a writer; the file is then written with errors.
    void error(int seq, const QString &tipo, const QString &id, const QString &erro, const QString &solucao);
    // The error-status flag: empty, or "0" once a writer logged an error.
    const QString &flag() const { return m_flag; }

    // The court's revenue code; the map is read at the first call. A map that
    // cannot be read ends the run.
    QString courtRevenueCode(const QString &codre);
    // True when the resource source is in the court's table, or the table is
    // absent (nothing to check against). A damaged table ends the run.
    bool fonteKnown(const QString &codigo) const;

    // Writes one item per row of an (entry, kind) pair under the current
    // entry: the zero-value rule, the checks, the trace row and the element.
    void write(const ItemKind &kind, const QList<ItemRow> &rows, const QString &sequencia);

private:
    void writeChildren(const QList<ItemChild> &children, const Item &item);

    RunContext &m_run;
    RevenueCodeMap m_revenue;
    QString m_flag;
};
