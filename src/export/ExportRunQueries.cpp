#include "export/ExportRun.h"

#include <QElapsedTimer>
#include <QSqlError>

#include <cstdio>

#include "data/HostDatabase.h"
#include "data/Sql.h"

// The run's statements: whole results, row streams and commands, each failure
// a RunFailure, each timed in the trace when SAGRES_SQL_TRACE is set.

namespace {

// What tells the statements of one file apart in the trace: the head and the condition.
QString traceName(const QString &statement)
{
    const QString text = statement.simplified();
    const qsizetype where = text.lastIndexOf(QLatin1String(" WHERE "));
    return text.left(60) + (where > 60 ? QStringLiteral(" ...") + text.mid(where, 140) : QString());
}

} // namespace


QList<QSqlRecord> ExportRun::select(const QString &statement)
{
    QElapsedTimer t;
    if (Sql::traceEnabled())
        t.start();
    Sql::Query q(m_dm->connection());
    q.setExactDecimals(true);
    if (!q.exec(statement))
        throw RunFailure{q.lastError()};
    QList<QSqlRecord> rows;
    QSqlRecord shape = q.record();
    while (q.next()) {
        QSqlRecord r = shape;
        for (int i = 0; i < r.count(); ++i)
            r.setValue(i, q.value(i));
        rows.append(r);
    }
    // Some errors only surface while rows are fetched (a singleton select
    // that finds two rows): they end the run like any other.
    if (q.raw().lastError().isValid())
        throw RunFailure{q.lastError()};
    if (t.isValid())
        std::fprintf(stderr, "[sql time] %.1f ms, %lld rows: %s\n", t.nsecsElapsed() / 1e6, qint64(rows.size()),
                     qPrintable(traceName(statement)));
    return rows;
}

RowStream::~RowStream()
{
    if (!m_traceName.isNull())
        std::fprintf(stderr, "[sql time] exec %.1f ms, fetch %.1f ms, %lld rows: %s\n", m_execNs / 1e6,
                     m_fetchNs / 1e6, m_rows, qPrintable(m_traceName));
}

bool RowStream::next()
{
    if (!m_traceName.isNull()) {
        QElapsedTimer t;
        t.start();
        const bool more = m_q.next();
        m_fetchNs += t.nsecsElapsed();
        if (more) {
            ++m_rows;
            return true;
        }
    } else if (m_q.next()) {
        return true;
    }
    // The end of the rows and a failed fetch look alike until the error is asked.
    if (m_q.raw().lastError().isValid())
        throw RunFailure{m_q.lastError()};
    return false;
}

std::unique_ptr<RowStream> ExportRun::stream(const QString &statement)
{
    auto s = std::make_unique<RowStream>(m_dm->connection());
    s->m_q.setExactDecimals(true);
    QElapsedTimer t;
    if (Sql::traceEnabled()) {
        s->m_traceName = traceName(statement);
        t.start();
    }
    if (!s->m_q.exec(statement))
        throw RunFailure{s->m_q.lastError()};
    if (t.isValid())
        s->m_execNs = t.nsecsElapsed();
    s->m_record = s->m_q.record();
    return s;
}

void ExportRun::execute(const QString &statement)
{
    QString error;
    if (!m_dm->runCommand(statement, &error))
        throw RunFailure{error};
}
