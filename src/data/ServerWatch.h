#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Watches the statements of one connection while a long job runs on it.
//
// Qt's Firebird driver starts its transactions with the engine's defaults, so
// a write that meets another transaction's uncommitted change waits for as
// long as that transaction lives (Firebird 3 sets a lock timeout per
// transaction only, and the driver offers no way to ask for one). Here a
// statement that may wait on a lock (a write) is cancelled on the server once
// it has run past the wait limit, and cancel() ends the statement running now
// from any thread (Ctrl+C, SIGTERM, "Cancelar"): the statement then fails with
// the engine's "operation was cancelled" and the job ends as it chooses.
//
// Sql::Query finds the watch of its connection by name and calls begin()/end()
// around each execution and fetch; only one statement runs at a time on a
// connection, so one slot suffices.
class ServerWatch {
public:
    ServerWatch(const QSqlDatabase &db, std::chrono::milliseconds waitLimit);
    ~ServerWatch();
    ServerWatch(const ServerWatch &) = delete;
    ServerWatch &operator=(const ServerWatch &) = delete;

    void begin(const QString &statement);
    void end();
    // Ends the statement running now, if any; a call between statements does
    // nothing, so that no later statement is cancelled by surprise.
    void cancel();

    // Set once a statement was cancelled because its wait passed the limit,
    // and kept for the watch's life: a job that logs a failed write and goes
    // on must still learn that it meets a lock. The table is the one the
    // statement wrote to (empty when it names none).
    bool timedOut() const;
    QString timedOutTable() const;
    std::chrono::milliseconds waitLimit() const { return m_limit; }

    // The table a write statement changes, empty for any other statement.
    static QString writtenTable(const QString &statement);
    // The wait limit of the export run: SAGRES_LOCK_TIMEOUT seconds, 30 by default.
    static std::chrono::milliseconds defaultWaitLimit();

private:
    void loop();
    void cancelOnServer();

    QString m_connection;
    void *m_handle = nullptr;
    std::chrono::milliseconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_busy = false;
    bool m_mayWait = false;
    QString m_table;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;
    QString m_timedOutTable;
    bool m_quit = false;
    std::thread m_thread;
};

namespace Firebird {

// The engine's own handle of a Qt connection, for the calls Qt does not offer.
// Null when the connection is not an open Firebird one.
void *attachmentHandle(const QSqlDatabase &db);

// One output column of a prepared statement, as the engine describes it.
struct OutputColumn {
    QString name;
    // NUMERIC or DECIMAL with a scale: the driver hands such a value as a
    // double, which cannot hold every one of them.
    bool scaledExact = false;
};
// The output columns of a statement Qt's driver has prepared (not yet run);
// empty when they cannot be had. The description came with the prepare: no
// round trip.
QList<OutputColumn> outputColumns(const QSqlQuery &prepared);

enum class NoWaitResult { Done, LockConflict, Failed };

// Runs one statement in a transaction of its own that never waits for a lock,
// then rolls that transaction back: tells at once whether another transaction
// holds the rows the statement would change. *error holds the engine's text.
NoWaitResult probeNoWait(const QSqlDatabase &db, const QString &statement, QString *error);

} // namespace Firebird
