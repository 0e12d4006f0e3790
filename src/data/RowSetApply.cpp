/*
 * Sends a row set's pending inserts, updates and deletions to the database one row at a time, then
 * brings the in-memory rows into line with the result. applyUpdates collects the rows whose status
 * is not Unmodified and orders them by logSeq. It hands each one to applyRow, which builds one
 * DELETE, INSERT ... RETURNING or UPDATE keyed on the row's original values and can re-read the
 * row through refreshRow. Each accepted row leaves a JournalEntry snapshot in m_journal. The
 * caller then keeps the pass with confirmApplied or rolls the in-memory rows back with
 * revertApplied. The journal covers only the latest applyUpdates call, which clears it first.
 */
#include "data/RowSet.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

#include "data/RowSetRows.h"
#include "data/Sql.h"

using namespace RowSetDetail;

// Sending the pending changes to the database and reconciling the rows with
// what it answers.

void RowSet::confirmApplied() { m_journal.clear(); }

// Walks the journal newest first so that each deleted row returns to the index it had when
// removed. Example: with rows [a,b,c], deleting b records 1 and gives [a,c]; deleting c then
// records 1 and gives [a]. Reinserting c at 1 and then b at 1 restores [a,b,c].
void RowSet::revertApplied()
{
    for (auto it = m_journal.rbegin(); it != m_journal.rend(); ++it) {
        JournalEntry &e = **it;
        Row *row = e.row;
        if (e.removed) {
            row = e.removed.get();
            // The saved index is clamped to the current size, so a storage that has shrunk since
            // the pass still takes the row, at its end.
            const size_t at = std::min(e.position, m_rows.size());
            m_rows.insert(m_rows.begin() + qsizetype(at), std::move(e.removed));
        } else if (std::none_of(m_rows.begin(), m_rows.end(), [row](const auto &p) { return p.get() == row; })) {
            continue;
        }
        // Restoring status and logSeq along with the values makes the row pending again exactly as
        // before, so the next applyUpdates resends it.
        row->values = e.values;
        row->original = e.original;
        row->status = e.status;
        row->logSeq = e.logSeq;
    }
    m_journal.clear();
    if (m_state == State::Browse)
        rebuildView(current());
}

// Returns -1 when the set cannot return to browse state or when no update table or key is defined;
// otherwise returns the number of refused rows, which is 0 also when nothing is pending. A
// negative maxErrors tries every row. maxErrors 0 stops at the first refusal and leaves the later
// rows pending.
int RowSet::applyUpdates(int maxErrors)
{
    if (!ensureBrowse())
        return -1;
    // Clearing the journal first means the previous pass can no longer be reverted, even when this
    // call returns early.
    m_journal.clear();
    std::vector<Row *> pending;
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            pending.push_back(r.get());
    // Changes go out in the order they were logged: an insert logged as 3 is sent before an update
    // logged as 7, whatever their positions.
    std::sort(pending.begin(), pending.end(), [](const Row *a, const Row *b) { return a->logSeq < b->logSeq; });
    if (pending.empty())
        return 0;
    if (m_updateTable.isEmpty() || m_keyFields.isEmpty()) {
        fail(QStringLiteral("Tabela de atualização ou chave não definida"));
        return -1;
    }
    Row *keep = current();
    int errors = 0;
    for (Row *row : pending) {
        // The snapshot is taken before applyRow, because a successful applyRow resets status,
        // logSeq and original.
        auto entry = std::make_unique<JournalEntry>();
        entry->row = row;
        entry->values = row->values;
        entry->original = row->original;
        entry->status = row->status;
        entry->logSeq = row->logSeq;
        QString message;
        if (applyRow(row, &message)) {
            // entry->status is tested rather than row->status, because applyRow has already marked
            // the row Unmodified.
            if (entry->status == UpdateStatus::Deleted) {
                auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &p) { return p.get() == row; });
                entry->position = size_t(it - m_rows.begin());
                // The journal entry takes ownership of the deleted row, so revertApplied can put
                // it back at the recorded index.
                entry->removed = std::move(*it);
                m_rows.erase(it);
            }
            m_journal.push_back(std::move(entry));
            continue;
        }
        ++errors;
        if (m_applyError)
            m_applyError(message);
        m_lastError = message;
        if (row->status == UpdateStatus::Deleted) {
            // A refused deletion is undone: the row is back and no longer pending.
            row->values = row->original;
            row->status = UpdateStatus::Unmodified;
            row->logSeq = 0;
        }
        if (maxErrors >= 0 && errors > maxErrors)
            break;
    }
    rebuildView(keep);
    return errors;
}

// Returns false with *message set when a key field is unknown, the statement fails, or an UPDATE
// or DELETE matches no row. In those cases the row is left as it was. On success the row becomes
// Unmodified, with original equal to values.
bool RowSet::applyRow(Row *row, QString *message)
{
    QList<int> keyColumns;
    for (const QString &k : m_keyFields) {
        const int c = fieldIndex(k);
        if (c < 0) {
            *message = QStringLiteral("Field '%1' not found").arg(k);
            return false;
        }
        keyColumns.append(c);
    }
    QStringList where;
    QVariantList keyArgs;
    for (int c : keyColumns) {
        where << quoteIdentifier(fieldName(c)) + QStringLiteral(" = ?");
        // Keys are taken from original, not values, so a row whose key field was edited is still
        // found by its stored key.
        keyArgs << row->original.at(c);
    }
    const QString table = quoteIdentifier(m_updateTable);
    Sql::Query statement(m_db);
    QSqlQuery &q = statement.raw();

    if (row->status == UpdateStatus::Deleted) {
        const QString sql
            = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        if (!bindAndExec(statement, sql, {}, keyArgs, message))
            return false;
        // Zero affected rows means the keyed row is gone or, with m_checkChanged set, no longer
        // matches original. Both cases are reported as NotFoundMessage.
        if (q.numRowsAffected() == 0) {
            *message = NotFoundMessage;
            return false;
        }
        return true;
    }

    QVariantList keyValues;
    if (row->status == UpdateStatus::Inserted) {
        QStringList columns;
        QStringList marks;
        QVariantList args;
        for (int c = 0; c < fieldCount(); ++c) {
            // Unset fields are left out so that column defaults apply.
            if (!isUpdatable(fieldName(c)) || row->values.at(c).isNull())
                continue;
            columns << quoteIdentifier(fieldName(c));
            marks << QStringLiteral("?");
            args << row->values.at(c);
        }
        QStringList returning;
        for (int c : keyColumns)
            returning << quoteIdentifier(fieldName(c));
        QString sql = QStringLiteral("INSERT INTO ") + table;
        // When every column is null or not updatable, DEFAULT VALUES keeps the INSERT valid.
        if (columns.isEmpty())
            sql += QStringLiteral(" DEFAULT VALUES");
        else
            sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                   + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        // A BEFORE INSERT trigger may number the row; RETURNING tells us how.
        sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
        if (!bindAndExec(statement, sql, {}, args, message))
            return false;
        // When no result row comes back, the key columns keep the values that were sent.
        const bool returned = q.isSelect() && q.next();
        for (int i = 0; i < keyColumns.size(); ++i) {
            if (returned)
                row->values[keyColumns.at(i)] = Sql::fixedText(q.value(i), q.record().field(i).length());
            keyValues << row->values.at(keyColumns.at(i));
        }
    } else {
        QStringList sets;
        QVariantList args;
        for (int c = 0; c < fieldCount(); ++c) {
            // Only updatable columns whose values differ under sameValue are sent, so a change
            // from null to 0 counts.
            if (!isUpdatable(fieldName(c)) || sameValue(row->values.at(c), row->original.at(c)))
                continue;
            // Qt's Firebird driver sends a null for a NOT NULL column as an
            // empty text or zero; refuse it as the database would.
            if (row->values.at(c).isNull() && m_record.field(c).requiredStatus() == QSqlField::Required) {
                *message = QStringLiteral("Field '%1' must have a value").arg(fieldName(c));
                return false;
            }
            sets << quoteIdentifier(fieldName(c)) + QStringLiteral(" = ?");
            args << row->values.at(c);
            // With m_checkChanged set, each changed non-key column also joins the WHERE clause
            // with its original value, so the UPDATE matches nothing if someone else changed it. A
            // null original needs IS NULL because "= ?" never matches null.
            if (m_checkChanged && !isKey(fieldName(c))) {
                if (row->original.at(c).isNull()) {
                    where << quoteIdentifier(fieldName(c)) + QStringLiteral(" IS NULL");
                } else {
                    where << quoteIdentifier(fieldName(c)) + QStringLiteral(" = ?");
                    keyArgs << row->original.at(c);
                }
            }
        }
        // A row marked updated with no differing column sends nothing but is still marked saved
        // below.
        if (!sets.isEmpty()) {
            const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                                + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                + where.join(QStringLiteral(" AND "));
            // args precede keyArgs because the SET placeholders come before those of the WHERE
            // clause.
            if (!bindAndExec(statement, sql, {}, args + keyArgs, message))
                return false;
            if (q.numRowsAffected() == 0) {
                *message = NotFoundMessage;
                return false;
            }
        }
        for (int c : keyColumns)
            keyValues << row->values.at(c);
    }
    // The statement's result is finished before refreshRow runs another query on the same
    // connection.
    q.finish();
    row->status = UpdateStatus::Unmodified;
    row->logSeq = 0;
    row->original = row->values;
    if (m_readBack)
        refreshRow(row, keyValues);
    return true;
}

// Re-reads one saved row and copies each returned column the set knows into values and original.
// If the query fails or returns no row, it returns without changes. It uses m_refreshStatement
// when one is given. Otherwise it reruns m_statement when every key is one of its parameters, or
// else wraps m_statement and filters it by the keys.
void RowSet::refreshRow(Row *row, const QVariantList &keyValues)
{
    QString sql;
    QHash<QString, QVariant> named;
    // keysAreParams holds only when there is at least one key and every key is both a stored
    // parameter and a placeholder in m_statement.
    bool keysAreParams = !m_keyFields.isEmpty();
    for (const QString &k : m_keyFields)
        keysAreParams = keysAreParams && m_params.contains(k.toUpper()) && hasPlaceholder(m_statement, k);
    if (!m_refreshStatement.isEmpty() || keysAreParams) {
        sql = m_refreshStatement.isEmpty() ? m_statement : m_refreshStatement;
        if (m_refreshStatement.isEmpty())
            named = m_params;
        for (int i = 0; i < m_keyFields.size(); ++i)
            named.insert(m_keyFields.at(i).toUpper(), keyValues.value(i));
    } else {
        QStringList where;
        for (int i = 0; i < m_keyFields.size(); ++i) {
            // Generated names such as RS_KEY0 and RS_KEY1 stand for the keys in order.
            const QString holder = QStringLiteral("RS_KEY%1").arg(i);
            where << QStringLiteral("RS_ROW.") + quoteIdentifier(m_keyFields.at(i).toUpper()) + QStringLiteral(" = :")
                         + holder;
            named.insert(holder, keyValues.value(i));
        }
        // The main statement's own parameters are added after the key holders and replace any
        // entry with the same name.
        named.insert(m_params);
        sql = QStringLiteral("SELECT * FROM (\n") + m_statement + QStringLiteral("\n) RS_ROW WHERE ")
              + where.join(QStringLiteral(" AND "));
    }
    Sql::Query query(m_db);
    QString error;
    // The write itself was accepted; a row that cannot be re-read keeps what was sent.
    if (!bindAndExec(query, sql, named, {}, &error) || !query.next())
        return;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i) {
        const int c = fieldIndex(rec.fieldName(i));
        // Returned columns the set lacks by name are ignored.
        if (c >= 0)
            row->values[c] = query.typedValue(i);
    }
    row->original = row->values;
}
