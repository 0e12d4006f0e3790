/*
 * TransactionGuard starts a transaction on a connection, or joins one that is already open, and
 * rolls back on destruction unless commit() or rollback() ran first; m_done makes each of them act
 * once. When it joins an open transaction it can mark a savepoint instead, so its own work can be
 * undone alone. saveChanges runs applyUpdates on every set inside one guard over the first set's
 * database. Only when that guard began the transaction does it commit and confirm the sets, or
 * roll back and revert them.
 */
#include "data/RowSet.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

#include "data/RowSetRows.h"
#include "data/Sql.h"

using namespace RowSetDetail;

TransactionGuard::TransactionGuard(const QSqlDatabase &db) : m_db(db)
{
    // The driver's error before the call is kept so that a stale error is not taken for a failure
    // of transaction().
    const QSqlError before = m_db.isValid() ? m_db.driver()->lastError() : QSqlError();
    m_owns = m_db.isValid() && m_db.transaction();
    if (!m_owns && m_db.isValid()) {
        // false also means "one is already open"; only a new driver error is a failure.
        const QSqlError after = m_db.driver()->lastError();
        if (after.isValid() && (after.text() != before.text() || after.type() != before.type()))
            m_lastError = dbMessage(after);
    }
}

TransactionGuard::TransactionGuard(const QSqlDatabase &db, const QString &savepoint) : TransactionGuard(db)
{
    // Only a joined, error-free transaction gets a savepoint; when SAVEPOINT fails, m_savepoint
    // stays empty and the guard acts as a plain joined one.
    if (m_owns || !m_lastError.isEmpty() || !m_db.isValid())
        return;
    if (savepointStatement(QStringLiteral("SAVEPOINT ") + savepoint))
        m_savepoint = savepoint;
}

TransactionGuard::~TransactionGuard() { rollback(); }

bool TransactionGuard::savepointStatement(const QString &statement)
{
    Sql::Query q(m_db);
    if (q.exec(statement))
        return true;
    if (m_lastError.isEmpty())
        m_lastError = dbMessage(q.raw().lastError());
    return false;
}

bool TransactionGuard::commit()
{
    if (!m_savepoint.isEmpty() && !m_done) {
        m_done = true;
        return savepointStatement(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
    if (!m_owns || m_done)
        return m_lastError.isEmpty();
    m_done = true;
    if (m_db.commit())
        return true;
    m_lastError = dbMessage(m_db.lastError());
    m_db.rollback();
    return false;
}

void TransactionGuard::rollback()
{
    if (!m_savepoint.isEmpty() && !m_done) {
        m_done = true;
        // RELEASE runs only when the rollback to the savepoint succeeded.
        savepointStatement(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint)
            && savepointStatement(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        return;
    }
    if (m_owns && !m_done) {
        m_done = true;
        m_db.rollback();
    }
}

SaveResult saveChanges(RowSet &set, int maxErrors) { return saveChanges(QList<RowSet *>{&set}, maxErrors); }

SaveResult saveChanges(const QList<RowSet *> &sets, int maxErrors)
{
    SaveResult result;
    if (sets.isEmpty())
        return result;
    TransactionGuard guard(sets.first()->database());
    result.ownTransaction = guard.ownsTransaction();
    if (!guard.lastError().isEmpty()) {
        result.rejected = -1;
        result.error = guard.lastError();
        return result;
    }
    for (RowSet *set : sets) {
        const int r = set->applyUpdates(maxErrors);
        if (r < 0) {
            result.rejected = -1;
            result.error = set->lastError();
            break;
        }
        result.rejected += r;
    }
    // Inside a transaction the caller opened, nothing is committed or reverted here; the sets keep
    // their applied changes for the outer owner.
    if (!guard.ownsTransaction())
        return result;
    if (result.ok() && guard.commit()) {
        result.committed = true;
        for (RowSet *set : sets)
            set->confirmApplied();
        return result;
    }
    if (result.error.isEmpty() && !guard.lastError().isEmpty())
        result.error = guard.lastError();
    guard.rollback();
    for (RowSet *set : sets)
        set->revertApplied();
    return result;
}
