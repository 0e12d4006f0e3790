#include "data/Sql.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlField>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "data/ServerWatch.h"

namespace Sql {

namespace {

QList<int> fieldLengths(const QSqlRecord &rec)
{
    QList<int> lengths;
    lengths.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        lengths.append(rec.field(i).length());
    return lengths;
}

} // namespace

QVariant fixedText(const QVariant &value, int fieldLength)
{
    if (value.metaType().id() != QMetaType::QString || fieldLength < 4)
        return value;
    const QString s = value.toString();
    const int n = fieldLength / 4;
    if (s.size() <= n)
        return value;
    for (qsizetype i = n; i < s.size(); ++i)
        if (s.at(i) != QLatin1Char(' '))
            return value;
    return QVariant(s.left(n));
}

QString quote(const QString &value)
{
    QString q = value;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString dateLiteral(const QDate &date)
{
    return QLatin1Char('\'') + date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
}

namespace {
std::atomic<quint64> executed{0};
} // namespace

quint64 statementCount()
{
    return executed.load();
}

bool traceEnabled()
{
    static const bool on = qEnvironmentVariableIsSet("SAGRES_SQL_TRACE");
    return on;
}

void trace(const QString &connection, const QString &statement)
{
    if (traceEnabled())
        std::fprintf(stderr, "[sql %s] %s\n", qPrintable(connection), qPrintable(statement));
}

namespace {

std::mutex watchMutex;
QHash<QString, ServerWatch *> watches;

// Looked up at each call, never kept: a query may outlive the watch.
ServerWatch *watchOf(const QString &connection)
{
    std::lock_guard lock(watchMutex);
    return watches.isEmpty() ? nullptr : watches.value(connection);
}

// Marks the statement running on a watched connection for as long as it runs.
class Watching {
public:
    Watching(ServerWatch *watch, const QString &statement) : m_watch(watch)
    {
        if (m_watch)
            m_watch->begin(statement);
    }
    ~Watching()
    {
        if (m_watch)
            m_watch->end();
    }

private:
    ServerWatch *m_watch;
};

} // namespace

void setServerWatch(const QString &connection, ServerWatch *watch)
{
    std::lock_guard lock(watchMutex);
    if (watch)
        watches.insert(connection, watch);
    else
        watches.remove(connection);
}

Query::Query(const QSqlDatabase &db) : m_q(db), m_connection(db.connectionName())
{
    m_q.setForwardOnly(true);
}

bool Query::exec(const QString &statement)
{
    m_statement = statement;
    trace(m_connection, statement);
    ++executed;
    bool ok;
    {
        Watching w(watchOf(m_connection), statement);
        ok = m_q.exec(statement);
    }
    m_rec = ok ? m_q.record() : QSqlRecord();
    m_lengths = fieldLengths(m_rec);
    return ok;
}

bool Query::prepare(const QString &statement)
{
    m_statement = statement;
    return m_q.prepare(statement);
}

void Query::bind(const QString &placeholder, const QVariant &value)
{
    m_q.bindValue(placeholder, value);
}

void Query::bind(int position, const QVariant &value)
{
    m_q.bindValue(position, value);
}

bool Query::exec()
{
    trace(m_connection, m_statement);
    ++executed;
    bool ok;
    {
        Watching w(watchOf(m_connection), m_statement);
        ok = m_q.exec();
    }
    m_rec = ok ? m_q.record() : QSqlRecord();
    m_lengths = fieldLengths(m_rec);
    return ok;
}

bool Query::next()
{
    // A fetch only reads: it is watched for a cancel, never for a lock.
    Watching w(watchOf(m_connection), QString());
    return m_q.next();
}

QVariant Query::value(int index) const
{
    if (index < 0 || index >= m_rec.count())
        return QVariant();
    const QVariant v = m_q.value(index);
    // A typed null would read as "0" through toString(); an empty variant
    // reads as "" and 0, as a null field does everywhere in the program.
    if (v.isNull())
        return QVariant();
    return fixedText(v, m_lengths.at(index));
}

QVariant Query::value(const QString &name) const
{
    return value(m_rec.indexOf(name));
}

QSqlRecord Query::record() const
{
    return m_rec;
}

int Query::numRowsAffected() const
{
    return m_q.numRowsAffected();
}

QString Query::lastError() const
{
    return m_q.lastError().text();
}

} // namespace Sql
