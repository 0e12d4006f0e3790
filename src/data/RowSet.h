#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Sql {
class Query;
}

// An in-memory row set over one SELECT with a change log: rows are loaded
// whole, edited in memory, and written back in one pass by applyUpdates().
//
// Writing back uses the configured update table (never parsed from the SQL),
// only the updatable fields, and locates rows by the key field(s) only, with
// bound parameters. Accepted inserts and updates are read back from the
// database so that values given by triggers (a CODIGO numbered by a
// generator) show up in the set.
//
// Transactions. applyUpdates() runs inside whatever transaction the
// connection has. Its accepted changes are kept in an "applied" journal
// until the caller says what happened to that transaction:
//   - confirmApplied() after a commit (or when statements were autocommitted)
//     forgets the journal;
//   - revertApplied() after a rollback puts every accepted change of the
//     pass back into the change log with the user's values, as it was before
//     the pass (an inserted row gets back its CODIGO = 0, a deleted row is
//     pending deletion again), so a rolled-back pass loses nothing and the
//     next apply sends it again.
// A new applyUpdates(), cancelUpdates(), open() or close() confirms the
// journal implicitly. saveChanges() below does all of this for the usual save.
class RowSet {
public:
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
    enum class State { Inactive, Browse, Edit, Insert };

    struct SortField {
        QString field;
        bool descending = false;
        bool caseInsensitive = false;
    };

    using ErrorHandler = std::function<void(const QString &dbMessage)>;
    using RowPredicate = std::function<bool(const QSqlRecord &row)>;

    explicit RowSet(const QSqlDatabase &db = QSqlDatabase());
    ~RowSet();
    RowSet(RowSet &&other) noexcept;
    RowSet &operator=(RowSet &&other) noexcept;
    RowSet(const RowSet &) = delete;
    RowSet &operator=(const RowSet &) = delete;

    // Configuration (kept by field name; valid before and after open()).
    void setDatabase(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }
    void setStatement(const QString &sql);
    QString statement() const { return m_statement; }
    // name with or without the leading colon
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;
    void clearParameters();
    void setUpdateTable(const QString &table);
    QString updateTable() const { return m_updateTable; }
    void setKeyFields(const QStringList &fields);
    QStringList keyFields() const { return m_keyFields; }
    // Fields of joined tables: shown, never written back.
    void setDisplayOnlyFields(const QStringList &fields);
    void setRequiredFields(const QStringList &fields);
    // Value a new row starts with.
    void setDefaultValue(const QString &field, const QVariant &value);
    // Statement that re-reads one row; its parameters are named after the key
    // fields (":CODIGO"). Without it, the set's own statement is reused when its
    // parameters include every key field, else it is wrapped in a derived table.
    void setRefreshStatement(const QString &sql);
    // A post error is reported here, then post() fails.
    void setPostErrorHandler(ErrorHandler handler);
    // Called once per row the database rejects during applyUpdates().
    void setApplyErrorHandler(ErrorHandler handler);
    // An update also names every changed column with its value as read, so a
    // row another user changed meanwhile is rejected instead of overwritten.
    void setCheckChangedColumns(bool check) { m_checkChanged = check; }
    // Whether accepted inserts and updates are read back (one statement per
    // row, the default); off for sets whose owner reopens them after saving,
    // or whose rows no trigger changes.
    void setReadBack(bool readBack) { m_readBack = readBack; }
    // For a writer that records rows in bulk and never reads them again: no
    // read-back after each write (one round trip a row less) while it lives.
    class NoReadBack {
    public:
        explicit NoReadBack(RowSet &set) : m_set(set), m_was(set.m_readBack) { m_set.m_readBack = false; }
        ~NoReadBack() { m_set.m_readBack = m_was; }
        NoReadBack(const NoReadBack &) = delete;
        NoReadBack &operator=(const NoReadBack &) = delete;

    private:
        RowSet &m_set;
        bool m_was;
    };

    bool open();
    // Opens the set over rows held in memory (a code list read from a file):
    // every field is text, nothing is ever written back.
    bool openRows(const QStringList &fields, const QList<QStringList> &rows);
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    QString lastError() const { return m_lastError; }

    // Fields
    QSqlRecord record() const { return m_record; }
    // Characters the update table's text column field holds (its declared
    // CHAR or VARCHAR length); 0 when it is no text column of that table or
    // the catalogue cannot be read. Read once per update table.
    int textWidth(const QString &field) const;
    int fieldCount() const { return m_record.count(); }
    int fieldIndex(const QString &field) const { return m_record.indexOf(field); }
    QString fieldName(int column) const { return m_record.fieldName(column); }
    bool isUpdatable(const QString &field) const;
    bool isKey(const QString &field) const;
    bool isRequired(const QString &field) const;

    // Cursor over the visible rows (filter and index applied, deletions hidden).
    int rowCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int position() const { return m_cursor; }
    bool seek(int row);
    bool first();
    bool last();
    bool next();
    bool prior();
    bool atEnd() const { return m_cursor < 0 || m_cursor >= rowCount() - 1; }
    bool locate(const QString &field, const QVariant &value);
    bool locate(const QStringList &fields, const QVariantList &values);

    // Values of the current row (the edit buffer while editing).
    QVariant value(const QString &field) const;
    QVariant value(int row, int column) const;
    QVariant oldValue(const QString &field) const;
    QSqlRecord currentRecord() const;
    UpdateStatus updateStatus() const;
    UpdateStatus updateStatus(int row) const;

    // Editing. Moving, applying or inserting while editing posts first.
    State state() const { return m_state; }
    bool append();
    bool insert();
    bool edit();
    bool setValue(const QString &field, const QVariant &value);
    bool post();
    void cancel();
    bool deleteRow();

    // Change log
    int changeCount() const;
    int pendingCount(UpdateStatus status) const;
    QList<QSqlRecord> pendingDeletions() const;
    void cancelUpdates();
    // Returns the number of rejected rows, or -1 when nothing could be tried
    // (set closed, or the pending edit could not be posted). maxErrors < 0:
    // no limit; otherwise the pass stops once more rows than that were
    // rejected, and the rows not tried stay pending.
    int applyUpdates(int maxErrors = -1);
    bool hasAppliedJournal() const { return !m_journal.empty(); }
    void confirmApplied();
    void revertApplied();

    // Indexes and filters over the rows in memory.
    void setIndex(const QList<SortField> &fields);
    void clearIndex();
    QList<SortField> index() const { return m_index; }
    void setFilter(RowPredicate predicate);
    void setFilter(const QString &field, const QVariant &value);
    void clearFilter();
    bool isFiltered() const { return bool(m_filter); }

private:
    struct Row;
    struct JournalEntry;

    Row *current() const;
    QVariant convertTo(int column, const QVariant &value, bool *ok) const;
    QSqlRecord recordOf(const QList<QVariant> &values) const;
    void rebuildView(Row *keep);
    bool ensureBrowse();
    bool fail(const QString &message);
    void addToLog(Row *row);
    bool applyRow(Row *row, QString *dbMessage);
    void refreshRow(Row *row, const QVariantList &keyValues);
    bool bindAndExec(Sql::Query &q, const QString &sql, const QHash<QString, QVariant> &named,
                     const QVariantList &positional, QString *error) const;
    void resetRows();

    QSqlDatabase m_db;
    QString m_statement;
    QString m_refreshStatement;
    QHash<QString, QVariant> m_params;
    QString m_updateTable;
    QStringList m_keyFields;
    QStringList m_displayOnly;
    QStringList m_required;
    QHash<QString, QVariant> m_defaults;
    ErrorHandler m_postError;
    ErrorHandler m_applyError;

    QSqlRecord m_record;
    mutable QString m_widthsTable;
    mutable QHash<QString, int> m_widths;
    std::vector<std::unique_ptr<Row>> m_rows; // natural order, deletions included
    QList<Row *> m_view;
    int m_cursor = -1;
    State m_state = State::Inactive;
    QList<QVariant> m_buffer;
    Row *m_inserting = nullptr;
    quint64 m_logCounter = 0;
    std::vector<std::unique_ptr<JournalEntry>> m_journal;
    QList<SortField> m_index;
    RowPredicate m_filter;
    QString m_lastError;
    bool m_checkChanged = false;
    bool m_readBack = true;
};

// A transaction as a scope: rolls back at the end unless commit() was
// reached. When the connection already had a transaction open, the guard
// neither starts nor ends one (QIBASE refuses a second transaction()).
class TransactionGuard {
public:
    explicit TransactionGuard(const QSqlDatabase &db);
    // As above; when a transaction is already open the guard joins it behind a
    // savepoint of that name, so that rollback() (or leaving the scope without
    // commit()) undoes only what was done since, and commit() releases it.
    TransactionGuard(const QSqlDatabase &db, const QString &savepoint);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    bool ownsTransaction() const { return m_owns; }
    // True when committed, or when the transaction is not ours to end.
    bool commit();
    void rollback();
    QString lastError() const { return m_lastError; }

private:
    bool savepointStatement(const QString &statement);

    QSqlDatabase m_db;
    bool m_owns = false;
    bool m_done = false;
    QString m_savepoint; // set while a savepoint of ours is active
    QString m_lastError;
};

struct SaveResult {
    int rejected = 0;       // rows the database refused (-1: apply could not start)
    bool committed = false; // our transaction was committed
    bool ownTransaction = false;
    QString error;          // commit failure or why the apply could not start

    bool ok() const { return rejected == 0 && error.isEmpty(); }
};

// The save of the editing windows: starts a transaction unless one is open,
// applies every set in one pass, commits when no row was rejected and rolls
// back otherwise. After a rollback each set's accepted changes are pending
// again (revertApplied), so rejected and rolled-back rows are both kept for
// the next save. Inside an outer transaction nothing is committed or rolled
// back here: the sets keep their applied journal and the owner of that
// transaction calls confirmApplied() or revertApplied() after ending it.
SaveResult saveChanges(RowSet &set, int maxErrors = -1);
SaveResult saveChanges(const QList<RowSet *> &sets, int maxErrors = -1);
