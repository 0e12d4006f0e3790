/*
 * Runs one export element on the shared RunContext. The constructor writes status "2" and shows
 * the caption. forEachRow drives the writer callback with progress and event processing, and an
 * empty selection gives status "3". error logs a row and lowers the status from "1" to "0". finish
 * writes the final status and row count once, then throws RunStopped if a stop was requested.
 */
#include "export/ElementWriter.h"

#include "data/Sql.h"
#include "export/RunContext.h"
#include "export/StatusList.h"
#include "court/ValueForms.h"
#include "export/SagresXml.h"

ElementWriter::ElementWriter(RunContext &run, const ElementInfo &info) : m_run(run), m_info(info)
{
    m_run.status().writeStatus(m_info.element, m_info.fileBase, 0, QStringLiteral("2"));
    m_run.setStatusLine(m_info.caption);
}

SagresXmlWriter &ElementWriter::xml() const
{
    return m_run.xml();
}

QList<QSqlRecord> ElementWriter::select(const QString &statement) const
{
    return m_run.select(statement);
}

void ElementWriter::error(int seq, const QString &tipo, const QString &id, const QString &erro,
                          const QString &solucao)
{
    m_run.logError(seq, tipo, id, erro, solucao);
    m_status = QStringLiteral("0");
}

QString ElementWriter::money(const QVariant &value, int seq, const QString &tipo, const QString &id,
                             const QString &solucao)
{
    const QString text = moneyText(value);
    // The text is returned whole even when it is wider than MoneyWidth; only the log records the
    // problem.
    if (text.size() > MoneyWidth)
        error(seq, tipo, id, wideMoneyMessage(value), solucao);
    return text;
}

void ElementWriter::forEachRow(const QList<QSqlRecord> &rows, const std::function<void(const QSqlRecord &)> &write)
{
    if (rows.isEmpty()) {
        m_status = QStringLiteral("3");
        return;
    }
    m_wroteAnything = true;
    const int total = int(rows.size());
    // The position is reset so that written() counts only this walk.
    m_position = 0;
    m_run.stepProgress(0, total);
    for (const QSqlRecord &row : rows) {
        write(row);
        // A file that can no longer be written ends the run now, not after
        // every remaining row was formatted for nothing.
        if (xml().failed())
            throw RunFailure{xml().errorMessage()};
        ++m_position;
        m_run.stepProgress(m_position, total);
        m_run.processEvents();
    }
}

void ElementWriter::run(const QString &statement, const std::function<void(const QSqlRecord &)> &write)
{
    forEachRow(select(statement), write);
}

void ElementWriter::finish()
{
    // Without this guard, a second finish would advance overall progress again and rewrite the
    // status row.
    if (m_finished)
        return;
    m_finished = true;
    m_run.advanceOverall();
    m_run.status().writeStatus(m_info.element, m_info.fileBase, m_position, m_status);
    m_run.processEvents();
    // The stop check comes after the status row is written, so the element's row is complete
    // before RunStopped unwinds.
    if (m_run.state().stopping)
        throw RunStopped{};
}
