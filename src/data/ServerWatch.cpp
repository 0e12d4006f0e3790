/*
 * Watches the statements of one Firebird connection from a background thread and cancels a
 * statement that waits too long on a lock. Callers bracket each statement with begin and end and
 * report errors through failed. Only statements that write or lock a table arm the timer. When the
 * deadline passes, or a lock timeout or a late conflict is reported, the watch records the table
 * and refuses further begin calls. When the thread finds the deadline passed, it also cancels the
 * running operation on the server. m_mutex guards all shared state.
 */
#include "data/ServerWatch.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlResult>

#include <cstdlib>
#include <memory>

#include <algorithm>

#include <ibase.h>

#include "data/FirebirdTransactions.h"
#include "data/Sql.h"

ServerWatch::ServerWatch(const QSqlDatabase &db, std::chrono::milliseconds waitLimit)
    : m_connection(db.connectionName()), m_handle(Firebird::attachmentHandle(db)), m_limit(waitLimit)
{
    // The thread starts at once and sleeps until begin arms a deadline.
    m_thread = std::thread([this] { loop(); });
    Sql::setServerWatch(m_connection, this);
}

ServerWatch::~ServerWatch()
{
    Sql::setServerWatch(m_connection, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Returns the upper-cased name of the table or object a statement writes, with quotes removed, or
// an empty string for a plain read. Example: "update \"Notas\" set ..." gives NOTAS, and "SELECT *
// FROM T WITH LOCK" gives T.
QString ServerWatch::writtenTable(const QString &statement)
{
    static const QString writes =
        QStringLiteral(R"((?:UPDATE\s+OR\s+INSERT\s+INTO|INSERT\s+INTO|UPDATE|DELETE\s+FROM|MERGE\s+INTO|)"
                       R"(EXECUTE\s+PROCEDURE|ALTER\s+SEQUENCE|SET\s+GENERATOR)\s+("[^"]+"|[A-Za-z0-9_$]+))");
    static const QRegularExpression write(QStringLiteral(R"(^\s*)") + writes,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = write.match(statement);
    if (m.hasMatch())
        return m.captured(1).remove(QLatin1Char('"')).toUpper();
    // A block's writes are statements of its body.
    static const QRegularExpression block(QStringLiteral(R"(^\s*EXECUTE\s+BLOCK\b.*?\bBEGIN\b)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression inBody(QStringLiteral(R"((?:^|[\s;(])(?:)") + writes + QLatin1Char(')'),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch b = block.match(statement);
    if (b.hasMatch()) {
        // The search for a write starts after the block's first BEGIN, so the block's header is
        // not read as a statement.
        const QRegularExpressionMatch w = inBody.match(statement, b.capturedEnd());
        return w.hasMatch() ? w.captured(1).remove(QLatin1Char('"')).toUpper() : QString();
    }
    static const QRegularExpression locking(QStringLiteral(R"(\bWITH\s+LOCK\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral(R"(\bFROM\s+([A-Za-z0-9_$]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (locking.match(statement).hasMatch())
        return from.match(statement).captured(1).toUpper();
    return QString();
}

// An unset or blank variable gives 30 seconds. Otherwise a number of seconds above 0 and up to
// 86400 is accepted: 2.5 becomes 2500 ms, and 0.0004 becomes 1 ms through the lower bound. Any
// other value returns false, quoting the first 40 characters in *error when error is given.
bool ServerWatch::waitLimitSetting(std::chrono::milliseconds *limit, QString *error)
{
    // Set to nothing is not set, as a script that passes an empty default means it.
    const QString text = qEnvironmentVariable("SAGRES_LOCK_TIMEOUT").trimmed();
    if (text.isEmpty()) {
        *limit = std::chrono::seconds(30);
        return true;
    }
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // NaN fails every comparison: only a number in range passes.
    if (ok && seconds > 0 && seconds <= 86400) {
        *limit = std::chrono::milliseconds(std::max<qint64>(1, qint64(seconds * 1000)));
        return true;
    }
    if (error)
        *error = QStringLiteral("SAGRES_LOCK_TIMEOUT deve ser um número de segundos maior que zero e de até 86400 "
                                "(um dia), não \"%1\".")
                     .arg(qEnvironmentVariable("SAGRES_LOCK_TIMEOUT").left(40));
    return false;
}

QString ServerWatch::refusal()
{
    return QStringLiteral("Comando não enviado ao banco de dados: a exportação foi interrompida.");
}

bool ServerWatch::begin(const QString &statement)
{
    const QString table = writtenTable(statement);
    {
        std::lock_guard lock(m_mutex);
        if (m_refusing)
            return false;
        m_busy = true;
        // Only a statement that writes or locks a table can wait on a record lock, so only such a
        // statement arms the timer.
        m_mayWait = !table.isEmpty();
        // A fetch names no table: the statement it reads keeps its own.
        if (!statement.isEmpty())
            m_table = table;
        // The deadline restarts at every begin, fetches included.
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    if (!table.isEmpty())
        m_wake.notify_all();
    return true;
}

void ServerWatch::failed(const QString &engineText)
{
    std::lock_guard lock(m_mutex);
    // The engine reports a record wait that outlived the lock timeout as a
    // conflict ("deadlock - update conflicts with concurrent update"); only
    // the time waited tells it from a conflict met at once.
    const bool conflict = engineText.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
                          || engineText.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
    // Other errors leave the watch unchanged. A lock timeout always counts; a deadlock or lock
    // conflict counts only once the deadline has passed.
    if (!Firebird::isLockTimeout(engineText) && !(conflict && std::chrono::steady_clock::now() >= m_deadline))
        return;
    // The first timed-out table is kept; later timeouts only keep the refusal in place.
    if (!m_timedOut) {
        m_timedOut = true;
        m_timedOutTable = m_table;
    }
    m_refusing = true;
}

void ServerWatch::end()
{
    std::lock_guard lock(m_mutex);
    m_busy = false;
    m_mayWait = false;
}

bool ServerWatch::timedOut() const
{
    std::lock_guard lock(m_mutex);
    return m_timedOut;
}

QString ServerWatch::timedOutTable() const
{
    std::lock_guard lock(m_mutex);
    return m_timedOutTable;
}

void ServerWatch::cancel()
{
    std::lock_guard lock(m_mutex);
    m_refusing = true;
    // The server is asked to cancel only while a statement is running. Otherwise m_refusing alone
    // stops the next begin.
    if (m_busy)
        cancelOnServer();
}

void ServerWatch::cancelOnServer()
{
    // The handle was taken in the connection's own thread: Qt hands a
    // connection to no other.
    isc_db_handle handle = static_cast<isc_db_handle>(reinterpret_cast<quintptr>(m_handle));
    if (!handle)
        return;
    ISC_STATUS_ARRAY status;
    // fb_cancel_raise asks the server to abort the operation now running on this attachment.
    fb_cancel_operation(status, &handle, fb_cancel_raise);
}

void ServerWatch::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_busy || !m_mayWait) {
            m_wake.wait(lock);
            continue;
        }
        const auto deadline = m_deadline;
        // A wake before the deadline, from begin, end or the destructor, goes back to the top to
        // check again.
        if (m_wake.wait_until(lock, deadline) != std::cv_status::timeout)
            continue;
        // Acts only while the same statement is still running. A begin that moved m_deadline, or
        // an end that cleared m_busy, means the expired wait belonged to an earlier statement.
        if (m_busy && m_mayWait && m_deadline == deadline) {
            m_timedOut = true;
            m_timedOutTable = m_table;
            // Clearing m_mayWait sends the loop back to sleep until the next begin.
            m_mayWait = false;
            m_refusing = true;
            cancelOnServer();
        }
    }
}
