#include "data/ServerWatch.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlResult>

#include <cstdlib>
#include <memory>

#include <ibase.h>

#include "data/Sql.h"

namespace {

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

bool hasCode(const ISC_STATUS *status, ISC_STATUS code)
{
    // Status vectors are (argument kind, value) pairs up to isc_arg_end.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end; i += 2)
        if (status[i] == isc_arg_gds && status[i + 1] == code)
            return true;
    return false;
}

} // namespace

ServerWatch::ServerWatch(const QSqlDatabase &db, std::chrono::milliseconds waitLimit)
    : m_connection(db.connectionName()), m_handle(Firebird::attachmentHandle(db)), m_limit(waitLimit)
{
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

QString ServerWatch::writtenTable(const QString &statement)
{
    static const QRegularExpression write(
        QStringLiteral(R"(^\s*(?:UPDATE\s+OR\s+INSERT\s+INTO|INSERT\s+INTO|UPDATE|DELETE\s+FROM|MERGE\s+INTO|)"
                       R"(EXECUTE\s+PROCEDURE|ALTER\s+SEQUENCE|SET\s+GENERATOR)\s+("[^"]+"|[A-Za-z0-9_$]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = write.match(statement);
    if (m.hasMatch())
        return m.captured(1).remove(QLatin1Char('"')).toUpper();
    static const QRegularExpression locking(QStringLiteral(R"(\bWITH\s+LOCK\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral(R"(\bFROM\s+([A-Za-z0-9_$]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (locking.match(statement).hasMatch())
        return from.match(statement).captured(1).toUpper();
    return QString();
}

std::chrono::milliseconds ServerWatch::defaultWaitLimit()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("SAGRES_LOCK_TIMEOUT").toDouble(&ok);
    if (ok && seconds > 0)
        return std::chrono::milliseconds(qint64(seconds * 1000));
    return std::chrono::seconds(30);
}

void ServerWatch::begin(const QString &statement)
{
    const QString table = writtenTable(statement);
    {
        std::lock_guard lock(m_mutex);
        m_busy = true;
        m_mayWait = !table.isEmpty();
        m_table = table;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    if (!table.isEmpty())
        m_wake.notify_all();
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
        if (m_wake.wait_until(lock, deadline) != std::cv_status::timeout)
            continue;
        if (m_busy && m_mayWait && m_deadline == deadline) {
            m_timedOut = true;
            m_timedOutTable = m_table;
            m_mayWait = false;
            cancelOnServer();
        }
    }
}

namespace Firebird {

namespace {

// Qt hands a handle by value (FB_API_HANDLE is an unsigned int); older
// drivers gave a pointer to it.
template <typename Handle>
Handle handleIn(const QVariant &v, const char *pointerType)
{
    if (!v.isValid() || !v.constData())
        return 0;
    const QByteArray type = v.typeName();
    if (v.metaType().sizeOf() == int(sizeof(Handle)) && !type.endsWith('*'))
        return *static_cast<const Handle *>(v.constData());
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
    if (!prepared.result())
        return {};
    isc_stmt_handle statement = handleIn<isc_stmt_handle>(prepared.result()->handle(), "isc_stmt_handle*");
    if (!statement)
        return {};
    short slots = 32;
    std::unique_ptr<XSQLDA, decltype(&std::free)> da(nullptr, &std::free);
    for (;;) {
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
        const int type = v.sqltype & ~1;
        columns.append({QString::fromUtf8(v.aliasname, v.aliasname_length),
                        v.sqlscale < 0 && (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64)});
    }
    return columns;
}

NoWaitResult probeNoWait(const QSqlDatabase &db, const QString &statement, QString *error)
{
    isc_db_handle handle = static_cast<isc_db_handle>(reinterpret_cast<quintptr>(attachmentHandle(db)));
    if (!handle) {
        if (error)
            *error = QStringLiteral("conexão fechada");
        return NoWaitResult::Failed;
    }
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    if (isc_start_transaction(status, &transaction, 1, &handle, short(sizeof tpb), tpb)) {
        if (error)
            *error = engineText(status);
        return NoWaitResult::Failed;
    }
    Sql::trace(db.connectionName() + QStringLiteral(" nowait"), statement);
    const QByteArray text = statement.toUtf8();
    NoWaitResult result = NoWaitResult::Done;
    if (isc_dsql_execute_immediate(status, &handle, &transaction, 0, text.constData(), SQL_DIALECT_V6, nullptr)) {
        const bool conflict = hasCode(status, isc_lock_conflict) || hasCode(status, isc_update_conflict)
                              || hasCode(status, isc_deadlock) || hasCode(status, isc_no_dup)
                              || hasCode(status, isc_unique_key_violation);
        if (error)
            *error = engineText(status);
        result = conflict ? NoWaitResult::LockConflict : NoWaitResult::Failed;
    }
    ISC_STATUS_ARRAY ignored;
    isc_rollback_transaction(ignored, &transaction);
    return result;
}

} // namespace Firebird
