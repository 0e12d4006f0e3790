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
// The job's transaction carries the engine's own lock timeout where the
// program can give it one (Firebird::LockTimeoutScope); the watch is the
// bound that does not depend on it. A statement that may wait on a lock (a
// write, an EXECUTE BLOCK that writes) is cancelled on the server once it has
// run past the wait limit, and cancel() ends the statement running now from
// any thread (Ctrl+C, SIGTERM, "Cancelar"): the statement then fails with the
// engine's "operation was cancelled" and the job ends as it chooses.
//
// Once the job was stopped, or a wait passed the limit (the watch's or the
// engine's), every later statement of the connection is refused before it
// reaches the server: a job that logs a failed write and goes on must not wait
// on the next one.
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

    // False when the statement must not run (see refusal()).
    bool begin(const QString &statement);
    void end();
    // A statement that begin() let through failed with the engine's text.
    void failed(const QString &engineText);
    // Ends the statement running now, if any, and refuses every later one.
    void cancel();

    // Set once a wait passed the limit, and kept for the watch's life. The
    // table is the one the statement wrote to (empty when it names none).
    bool timedOut() const;
    QString timedOutTable() const;
    std::chrono::milliseconds waitLimit() const { return m_limit; }
    // The error a refused statement reports.
    static QString refusal();

    // The table a write statement changes (the first one an EXECUTE BLOCK
    // writes to), empty for any other statement.
    static QString writtenTable(const QString &statement);
    // The wait limit of the export run: SAGRES_LOCK_TIMEOUT seconds, a
    // positive number up to a day, 30 when it is not set. False with *error
    // naming the variable and its value when it holds anything else.
    static bool waitLimitSetting(std::chrono::milliseconds *limit, QString *error);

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
    bool m_refusing = false;
    QString m_table;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;
    QString m_timedOutTable;
    bool m_quit = false;
    std::thread m_thread;
};
