#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// What the Firebird client offers and Qt's driver does not: transactions that
// never wait for a lock, or are committed on their own; a lock timeout on the
// transactions the driver starts; the description of a prepared statement.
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

// Runs one statement in a transaction of its own and commits it at once; a
// lock wait ends after lockTimeoutSeconds. False with the engine's text.
bool executeCommitted(const QSqlDatabase &db, const QString &statement, int lockTimeoutSeconds, QString *error);

// While an object of this class lives, every transaction started on db's
// connection with the engine's default parameters (as Qt's driver starts
// them) waits at most `seconds` for a lock, then fails with the engine's
// "lock time-out on wait transaction". The program stands in for the client
// library's isc_start_transaction to do it; where it cannot (see
// lockTimeoutInEffect()), such transactions wait as the engine's default does.
class LockTimeoutScope {
public:
    LockTimeoutScope(const QSqlDatabase &db, int seconds);
    ~LockTimeoutScope();
    LockTimeoutScope(const LockTimeoutScope &) = delete;
    LockTimeoutScope &operator=(const LockTimeoutScope &) = delete;

private:
    void *m_handle;
};

// Whether the lock timeout of a LockTimeoutScope reached the last transaction
// the driver started on db's connection while the scope was alive.
bool lockTimeoutInEffect(const QSqlDatabase &db);

// The engine's answer for a wait on a lock that outlived the transaction's
// lock timeout (isc_lock_timeout).
bool isLockTimeout(const QString &engineText);

// Whole seconds for the engine, never less than the limit and at least one.
int wholeSecondsFor(qint64 milliseconds);

} // namespace Firebird
