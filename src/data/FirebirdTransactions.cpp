/*
 * Works beneath Qt's Firebird driver through the client API. The program defines its own
 * isc_start_transaction, which replaces the driver's default transaction parameters with a lock
 * timeout on any attachment that a LockTimeoutScope has registered. runAlone runs single
 * statements in transactions of their own, for the no-wait probe and for committed execution. The
 * registry of timeouts, and of whether the last default transaction got one, is shared under one
 * mutex and keyed by attachment handle. A scope must exist, with its connection open, before the
 * transaction starts for the timeout to apply.
 */
#include "data/FirebirdTransactions.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlResult>
#include <QVariant>

#include <ibase.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "data/Sql.h"

namespace {

// fb_interpret moves the cursor past each message it formats; the messages are joined with " - ".
QString engineText(const ISC_STATUS *status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor)) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += QString::fromUtf8(buffer);
    }
    return text;
}

// Looks for a gds argument equal to code, stopping at isc_arg_end or at the array's end.
bool hasCode(const ISC_STATUS *status, ISC_STATUS code)
{
    // Status vectors are (argument kind, value) pairs up to isc_arg_end.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end; i += 2)
        if (status[i] == isc_arg_gds && status[i + 1] == code)
            return true;
    return false;
}

// Zero when the connection is closed or is not a Firebird one.
isc_db_handle handleOf(const QSqlDatabase &db)
{
    return static_cast<isc_db_handle>(reinterpret_cast<quintptr>(Firebird::attachmentHandle(db)));
}

// What isc_start_multiple takes: the client library's transaction element block.
struct TransactionElement {
    isc_db_handle *database;
    int tpbLength;
    const char *tpb;
};

// Read-committed, write, waiting at most `seconds` for a lock; or never
// waiting when seconds is negative.
QByteArray parameters(int seconds, bool readCommitted)
{
    // With seconds = 5 and not read-committed the block is version3, write, concurrency, wait,
    // lock_timeout, length 4, then 5, 0, 0, 0 (low byte first).
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(isc_tpb_write);
    if (readCommitted) {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    } else {
        tpb += char(isc_tpb_concurrency);
    }
    // Negative seconds end the block with nowait and add no timeout value.
    if (seconds < 0) {
        tpb += char(isc_tpb_nowait);
        return tpb;
    }
    tpb += char(isc_tpb_wait);
    tpb += char(isc_tpb_lock_timeout);
    tpb += char(4);
    for (int shift = 0; shift < 32; shift += 8)
        tpb += char((quint32(seconds) >> shift) & 0xff);
    return tpb;
}

// The connections whose default transactions get a lock timeout, and whether
// the last one started on each got it.
std::mutex registryMutex;
// Timeout in seconds per attachment, at least 1; an entry lives as long as its LockTimeoutScope.
QHash<isc_db_handle, int> lockTimeouts;
// Set each time a default transaction starts on an attachment: true when it got the timeout.
QHash<isc_db_handle, bool> applied;

// Runs statement in a transaction of its own with the given parameters.
// commit false: rolled back. *conflict tells a lock or key conflict apart.
bool runAlone(const QSqlDatabase &db, const QString &statement, const QByteArray &tpb, bool commit, bool *conflict,
              QString *error)
{
    // A closed connection fails before any transaction is started.
    isc_db_handle handle = handleOf(db);
    if (!handle) {
        if (error)
            *error = QStringLiteral("conexão fechada");
        return false;
    }
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    TransactionElement element{&handle, int(tpb.size()), tpb.constData()};
    if (isc_start_multiple(status, &transaction, 1, &element)) {
        if (error)
            *error = engineText(status);
        return false;
    }
    // The trace label says "own" for a committed run and "nowait" for a probe that is rolled back.
    Sql::trace(db.connectionName() + (commit ? QStringLiteral(" own") : QStringLiteral(" nowait")), statement);
    const QByteArray text = statement.toUtf8();
    // Statement text in UTF-8, SQL dialect 3.
    if (isc_dsql_execute_immediate(status, &handle, &transaction, 0, text.constData(), SQL_DIALECT_V6, nullptr)) {
        // Lock, update, deadlock, duplicate key, unique key and lock-timeout codes all count as a
        // conflict; any other error is a plain failure.
        if (conflict)
            *conflict = hasCode(status, isc_lock_conflict) || hasCode(status, isc_update_conflict)
                        || hasCode(status, isc_deadlock) || hasCode(status, isc_no_dup)
                        || hasCode(status, isc_unique_key_violation) || hasCode(status, isc_lock_timeout);
        if (error)
            *error = engineText(status);
        ISC_STATUS_ARRAY ignored;
        isc_rollback_transaction(ignored, &transaction);
        return false;
    }
    // A probe always rolls back: true only means the statement ran without conflict, and nothing
    // it changed is kept.
    if (!commit) {
        ISC_STATUS_ARRAY ignored;
        isc_rollback_transaction(ignored, &transaction);
        return true;
    }
    // A failed commit is rolled back, and its error text is reported.
    if (isc_commit_transaction(status, &transaction)) {
        if (error)
            *error = engineText(status);
        ISC_STATUS_ARRAY ignored;
        isc_rollback_transaction(ignored, &transaction);
        return false;
    }
    return true;
}

} // namespace

// Qt's driver starts its transactions here with the engine's default
// parameters, which wait for a lock without end; a connection registered by
// a LockTimeoutScope gets the same parameters with a lock timeout instead.
// Defined in the program (and exported from it: see CMakeLists.txt), so the
// driver's call binds here before the client library's.
extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                             short count, ...)
{
    // A count of zero or less gives no elements, and the call is forwarded unchanged.
    std::vector<TransactionElement> elements(count > 0 ? size_t(count) : 0);
    std::vector<QByteArray> made;
    made.reserve(elements.size());
    va_list args;
    va_start(args, count);
    for (TransactionElement &e : elements) {
        e.database = va_arg(args, isc_db_handle *);
        e.tpbLength = va_arg(args, int);
        e.tpb = va_arg(args, const char *);
        // Only elements with an empty parameter block (the driver's defaults) are changed; an
        // explicit block is passed through as given.
        if (!e.database || e.tpbLength != 0)
            continue;
        std::lock_guard lock(registryMutex);
        const auto it = lockTimeouts.constFind(*e.database);
        const bool registered = it != lockTimeouts.constEnd();
        if (registered) {
            // The registered attachment gets concurrency with its timeout. made keeps the built
            // block alive until isc_start_multiple reads it.
            made.push_back(parameters(it.value(), false));
            e.tpbLength = int(made.back().size());
            e.tpb = made.back().constData();
        }
        // Recorded for every default start, registered or not, so lockTimeoutInEffect reflects the
        // latest transaction.
        applied.insert(*e.database, registered);
    }
    va_end(args);
    return isc_start_multiple(status, transaction, count, elements.data());
}

namespace Firebird {

namespace {

// Qt hands a handle by value (FB_API_HANDLE is an unsigned int); older
// drivers gave a pointer to it.
template <typename Handle>
Handle handleIn(const QVariant &v, const char *pointerType)
{
    // An empty variant gives handle 0, which callers treat as no handle.
    if (!v.isValid() || !v.constData())
        return 0;
    const QByteArray type = v.typeName();
    // A value the size of the handle that is not a pointer type is the handle itself.
    if (v.metaType().sizeOf() == int(sizeof(Handle)) && !type.endsWith('*'))
        return *static_cast<const Handle *>(v.constData());
    // The older pointer form is dereferenced twice to reach the handle.
    if (type == pointerType)
        return **static_cast<Handle *const *>(v.constData());
    return 0;
}

} // namespace

void *attachmentHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const isc_db_handle handle = handleIn<isc_db_handle>(db.driver()->handle(), "isc_db_handle*");
    return reinterpret_cast<void *>(quintptr(handle));
}

QList<OutputColumn> outputColumns(const QSqlQuery &prepared)
{
    // Returns an empty list when the query has no result, no statement handle, or the describe
    // fails.
    if (!prepared.result())
        return {};
    isc_stmt_handle statement = handleIn<isc_stmt_handle>(prepared.result()->handle(), "isc_stmt_handle*");
    if (!statement)
        return {};
    short slots = 32;
    std::unique_ptr<XSQLDA, decltype(&std::free)> da(nullptr, &std::free);
    for (;;) {
        // Starts with 32 slots. If the statement has more, say 40, describe reports sqld = 40 and
        // the loop runs again with 40 slots.
        da.reset(static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(slots))));
        if (!da)
            return {};
        da->version = SQLDA_VERSION1;
        da->sqln = slots;
        ISC_STATUS_ARRAY status;
        if (isc_dsql_describe(status, &statement, SQLDA_VERSION1, da.get()))
            return {};
        if (da->sqld <= da->sqln)
            break;
        slots = da->sqld;
    }
    QList<OutputColumn> columns;
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        // The low bit of sqltype only marks the column as nullable, so it is cleared before the
        // type is compared.
        const int type = v.sqltype & ~1;
        // The flag is true for a negative scale on an integer type, which is how the engine stores
        // fixed-point NUMERIC and DECIMAL values.
        columns.append({QString::fromUtf8(v.aliasname, v.aliasname_length),
                        v.sqlscale < 0 && (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64)});
    }
    return columns;
}

NoWaitResult probeNoWait(const QSqlDatabase &db, const QString &statement, QString *error)
{
    bool conflict = false;
    // Read-committed and no wait: a held lock fails at once instead of blocking, and the work is
    // rolled back.
    if (runAlone(db, statement, parameters(-1, true), false, &conflict, error))
        return NoWaitResult::Done;
    return conflict ? NoWaitResult::LockConflict : NoWaitResult::Failed;
}

bool executeCommitted(const QSqlDatabase &db, const QString &statement, int lockTimeoutSeconds, QString *error)
{
    // A timeout of 0 or less becomes 1 second; the statement is committed in its own transaction.
    return runAlone(db, statement, parameters(std::max(1, lockTimeoutSeconds), true), true, nullptr, error);
}

// A closed connection registers nothing. Removing the applied flag makes lockTimeoutInEffect false
// until the next transaction starts.
LockTimeoutScope::LockTimeoutScope(const QSqlDatabase &db, int seconds)
    : m_handle(attachmentHandle(db))
{
    const isc_db_handle handle = static_cast<isc_db_handle>(reinterpret_cast<quintptr>(m_handle));
    if (!handle)
        return;
    std::lock_guard lock(registryMutex);
    lockTimeouts.insert(handle, std::max(1, seconds));
    applied.remove(handle);
}

// Removes only the timeout: the applied flag of the last transaction stays until a later start
// records it again.
LockTimeoutScope::~LockTimeoutScope()
{
    const isc_db_handle handle = static_cast<isc_db_handle>(reinterpret_cast<quintptr>(m_handle));
    std::lock_guard lock(registryMutex);
    lockTimeouts.remove(handle);
}

bool lockTimeoutInEffect(const QSqlDatabase &db)
{
    std::lock_guard lock(registryMutex);
    // False for an attachment on which no default transaction has been recorded.
    return applied.value(handleOf(db), false);
}

bool isLockTimeout(const QString &engineText)
{
    return engineText.contains(QLatin1String("lock time-out on wait transaction"), Qt::CaseInsensitive);
}

int wholeSecondsFor(qint64 milliseconds)
{
    // Rounds up to whole seconds with a minimum of 1: 1500 ms gives 2, and 0 ms gives 1.
    return int(std::max<qint64>(1, (milliseconds + 999) / 1000));
}

} // namespace Firebird
