#include "data/Sql.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlField>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "data/FirebirdTransactions.h"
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
        if (m_watch && !m_watch->begin(statement))
            m_watch = nullptr, m_refused = true;
    }
    ~Watching()
    {
        if (m_watch)
            m_watch->end();
    }
    // The watch refused the statement: it must not be sent.
    bool refused() const { return m_refused; }
    void failed(const QSqlError &error) const
    {
        if (m_watch)
            m_watch->failed(error.text());
    }

private:
    ServerWatch *m_watch;
    bool m_refused = false;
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
    return run(&statement);
}

bool Query::prepare(const QString &statement)
{
    m_statement = statement;
    if (!m_q.prepare(statement))
        return false;
    if (m_exactDecimals)
        readDecimalsAsText();
    return true;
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
    return run(nullptr);
}

// statement null: the prepared one with its bound values.
bool Query::run(const QString *statement)
{
    ++executed;
    bool ok = false;
    m_refused.clear();
    {
        // Writes and locking reads are never rewritten: the watch sees them as written.
        Watching w(watchOf(m_connection), m_statement);
        if (w.refused()) {
            m_refused = ServerWatch::refusal();
        } else {
            if (statement && m_exactDecimals) {
                // Prepared first: what the columns are decides what runs.
                ok = m_q.prepare(*statement);
                if (ok)
                    readDecimalsAsText();
                trace(m_connection, m_statement);
                ok = ok && m_q.exec();
            } else {
                trace(m_connection, m_statement);
                ok = statement ? m_q.exec(*statement) : m_q.exec();
            }
            if (!ok)
                w.failed(m_q.lastError());
        }
    }
    m_rec = ok ? m_q.record() : QSqlRecord();
    m_lengths = fieldLengths(m_rec);
    m_wide = QList<bool>(m_rec.count(), false);
    if (ok)
        widen(statement);
    return ok;
}

void Query::readDecimalsAsText()
{
    if (!m_q.isSelect())
        return;
    QStringList names, casts;
    bool any = false;
    for (const Firebird::OutputColumn &c : Firebird::outputColumns(m_q)) {
        // A column without a name cannot be named again outside.
        if (c.name.isEmpty())
            return;
        names << c.name;
        // The widest, an INT64 with a scale: a sign, 19 digits and the point.
        casts << (c.scaledExact ? QStringLiteral("VARCHAR(24)") : QString());
        any = any || c.scaledExact;
    }
    if (!any)
        return;
    const QString text = castColumns(m_statement, names, casts);
    QSqlQuery alt(QSqlDatabase::database(m_connection, false));
    alt.setForwardOnly(true);
    // A statement that cannot be a derived table (FOR UPDATE, WITH LOCK)
    // runs as it is.
    if (!alt.prepare(text))
        return;
    m_q = std::move(alt);
    m_statement = text;
}

void Query::widen(const QString *statement)
{
    QList<bool> wide(m_rec.count(), false);
    bool any = false;
    for (int i = 0; i < m_rec.count(); ++i)
        any |= (wide[i] = isWideText(m_rec.field(i)));
    if (!any || !m_q.isSelect())
        return;
    const QString text = widenedStatement(m_statement, m_rec, wide);
    // On a query of its own: when the statement cannot be a derived table
    // (FOR UPDATE, WITH LOCK), the original stays as it was run, and a value
    // too long for it is named by lastError().
    QSqlQuery alt(QSqlDatabase::database(m_connection, false));
    alt.setForwardOnly(true);
    trace(m_connection, text);
    ++executed;
    bool ok;
    {
        Watching w(watchOf(m_connection), text);
        if (w.refused())
            return;
        if (statement) {
            ok = alt.exec(text);
        } else {
            const QVariantList values = m_q.boundValues();
            ok = alt.prepare(text);
            for (int i = 0; ok && i < values.size(); ++i)
                alt.bindValue(i, values.at(i));
            ok = ok && alt.exec();
        }
    }
    if (!ok)
        return;
    // The original record stays: names, tables and types as the host has them.
    m_q = std::move(alt);
    m_wide = wide;
    for (int i = 0; i < m_lengths.size(); ++i)
        if (wide[i])
            m_lengths[i] = 0;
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
    if (m_wide.at(index))
        return QString::fromUtf8(v.toByteArray());
    return fixedText(v, m_lengths.at(index));
}

QVariant Query::value(const QString &name) const
{
    return value(m_rec.indexOf(name));
}

QVariant Query::typedValue(int index) const
{
    if (index < 0 || index >= m_rec.count())
        return QVariant();
    const QVariant v = m_q.value(index);
    if (m_wide.at(index))
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(v.toByteArray()));
    return fixedText(v, m_lengths.at(index));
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
    if (!m_refused.isEmpty())
        return m_refused;
    const QString error = m_q.lastError().text();
    if (!error.contains(QLatin1String("string right truncation")))
        return error;
    QStringList columns;
    for (int i = 0; i < m_rec.count(); ++i) {
        const QSqlField f = m_rec.field(i);
        if (isWideText(f))
            columns << (f.tableName().isEmpty() ? f.name() : f.tableName() + QLatin1Char('.') + f.name());
    }
    if (columns.isEmpty())
        return error;
    return QStringLiteral("Um texto do banco de dados não pôde ser lido inteiro (%1): ")
               .arg(columns.join(QStringLiteral(", ")))
           + error;
}

bool isWideText(const QSqlField &field)
{
    // 32,765 bytes is the widest text the client describes; the driver
    // reports one byte less for a VARCHAR.
    return field.metaType().id() == QMetaType::QString && field.length() >= 32764;
}

QString widenedStatement(const QString &statement, const QSqlRecord &record, const QList<bool> &wide)
{
    QStringList names, casts;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        casts << (wide.value(i) ? QStringLiteral("BLOB SUB_TYPE TEXT") : QString());
    }
    return castColumns(statement, names, casts);
}

QString castColumns(const QString &statement, const QStringList &names, const QStringList &casts)
{
    QString inner = statement.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.chopped(1).trimmed();
    QStringList columns, outer;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString column = QStringLiteral("C") + QString::number(i + 1);
        columns << column;
        QString name = names.at(i);
        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
        QString value = QStringLiteral("Q.") + column;
        if (!casts.value(i).isEmpty())
            value = QStringLiteral("CAST(") + value + QStringLiteral(" AS ") + casts.at(i) + QLatin1Char(')');
        outer << value + QStringLiteral(" AS \"") + name + QLatin1Char('"');
    }
    // The line break ends a comment the statement may end with.
    return QStringLiteral("SELECT ") + outer.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + inner
           + QStringLiteral("\n) Q (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace Sql
