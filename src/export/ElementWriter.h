#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>

#include "base/RunFailure.h"

class RunContext;
class SagresXmlWriter;

// A column of a row as text, NULL as "".
inline QString recordText(const QSqlRecord &row, const QString &field)
{
    return row.value(field).toString();
}
inline QString recordText(const QSqlRecord &row, const char *field)
{
    return row.value(QLatin1String(field)).toString();
}

struct ElementInfo {
    QString element;  // status-list name, e.g. "Orcamento"
    QString fileBase; // "CadastrosAuxiliares"
    QString caption;  // status line, e.g. "1. ORCAMENTO"
};

// The steps every element writer shares: its status row, the step caption,
// the selection, progress and events per row, the error log, the final
// status and the stop check. A writer supplies the statement and what to
// write for each row.
class ElementWriter {
public:
    ElementWriter(RunContext &run, const ElementInfo &info);

    RunContext &run() const { return m_run; }
    SagresXmlWriter &xml() const;

    // Rows of statement with their values fixed; a database error ends the run.
    QList<QSqlRecord> select(const QString &statement) const;

    // Logs a data problem; the element is then written with errors.
    void error(int seq, const QString &tipo, const QString &id, const QString &erro, const QString &solucao);
    // The money form of value; a value wider than the field is written whole
    // (a cut or rounded amount would be a wrong one) and logged under seq.
    QString money(const QVariant &value, int seq, const QString &tipo, const QString &id, const QString &solucao);
    void setStatus(const QString &status) { m_status = status; }
    const QString &status() const { return m_status; }

    // Walks rows as the protocol says; an empty list gives status "3".
    void forEachRow(const QList<QSqlRecord> &rows, const std::function<void(const QSqlRecord &)> &write);
    // Selection and walk in one.
    void run(const QString &statement, const std::function<void(const QSqlRecord &)> &write);

    // Completes the status row and honours a stop request.
    void finish();

    int written() const { return m_position; }
    // Rows were selected for the element, or records kept for it in the
    // module's tables: what its writer returns to the run.
    bool wroteAnything() const { return m_wroteAnything; }
    void noteRecorded() { m_wroteAnything = true; }

private:
    RunContext &m_run;
    ElementInfo m_info;
    QString m_status = QStringLiteral("1");
    int m_position = 0;
    bool m_finished = false;
    bool m_wroteAnything = false;
};
