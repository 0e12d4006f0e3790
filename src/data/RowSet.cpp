/*
 * Keeps the rows of one statement in memory and lets a caller browse, edit, insert and delete
 * them, with each change recorded in the rows themselves. open() or openRows() loads every row
 * into m_rows, which owns them in natural order, and gives each row a values list plus an original
 * copy. rebuildView() builds m_view, the pointers that pass the filter and are not deleted, sorted
 * by m_index; m_cursor indexes m_view. Edit and Insert work on m_buffer, and post() copies the
 * buffer into the row, sets its status and gives it a log number. ensureBrowse() posts any pending
 * edit before a move.
 */
#include "data/RowSet.h"

#include "data/Sql.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

#include "data/RowSetRows.h"

using namespace RowSetDetail;

RowSet::RowSet(const QSqlDatabase &db) : m_db(db) {}
RowSet::~RowSet() = default;
RowSet::RowSet(RowSet &&other) noexcept = default;
RowSet &RowSet::operator=(RowSet &&other) noexcept = default;

void RowSet::setDatabase(const QSqlDatabase &db) { m_db = db; }
void RowSet::setStatement(const QString &sql) { m_statement = sql; }

void RowSet::setParameter(const QString &name, const QVariant &value)
{
    // The parameter is stored and looked up through the same normalizedParam, so both the store
    // and the read of a name resolve to the same key; bindAndExec later binds each key with a
    // colon put in front.
    m_params.insert(normalizedParam(name), value);
}

QVariant RowSet::parameter(const QString &name) const { return m_params.value(normalizedParam(name)); }
void RowSet::clearParameters() { m_params.clear(); }
void RowSet::setUpdateTable(const QString &table) { m_updateTable = table; }

// Uses the mutable m_widths cache, which belongs to one update table at a time, so a const call
// can fill it.
int RowSet::textWidth(const QString &field) const
{
    if (m_updateTable.isEmpty() || !m_db.isValid())
        return 0;
    // The cache is rebuilt only when the update table differs from the one it was read for. If
    // prepare or exec fails, m_widthsTable is still set and the map stays empty, so every later
    // call returns 0 until the update table changes.
    if (m_widthsTable != m_updateTable) {
        m_widthsTable = m_updateTable;
        m_widths.clear();
        // Character lengths, not byte lengths: a connection in another
        // character set reports the bytes it may need.
        Sql::Query q(m_db);
        if (q.prepare(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(F.RDB$CHARACTER_LENGTH, "
                                     "F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                                     "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :TABELA "
                                     "AND F.RDB$FIELD_TYPE IN (14, 37)"))) {
            // The table name is bound upper-cased, and field names are upper-cased both when
            // stored and when looked up, so callers may pass any case. TRIM strips the padding of
            // the catalogue's fixed-width name column.
            q.bind(QStringLiteral(":TABELA"), m_updateTable.toUpper());
            if (q.exec())
                while (q.next())
                    m_widths.insert(q.value(0).toString().toUpper(), q.value(1).toInt());
        }
    }
    // A field missing from the map (not text, unknown, or the read failed) yields the QHash
    // default of 0.
    return m_widths.value(field.toUpper());
}
void RowSet::setKeyFields(const QStringList &fields) { m_keyFields = fields; }
void RowSet::setDisplayOnlyFields(const QStringList &fields) { m_displayOnly = fields; }
void RowSet::setRequiredFields(const QStringList &fields) { m_required = fields; }
void RowSet::setDefaultValue(const QString &field, const QVariant &value) { m_defaults.insert(field.toUpper(), value); }
void RowSet::setRefreshStatement(const QString &sql) { m_refreshStatement = sql; }
void RowSet::setPostErrorHandler(ErrorHandler handler) { m_postError = std::move(handler); }
void RowSet::setApplyErrorHandler(ErrorHandler handler) { m_applyError = std::move(handler); }

// Key fields count as updatable here; only display-only fields and fields absent from the record
// are excluded.
bool RowSet::isUpdatable(const QString &field) const
{
    return m_record.contains(field) && !containsName(m_displayOnly, field);
}

bool RowSet::isKey(const QString &field) const { return containsName(m_keyFields, field); }
bool RowSet::isRequired(const QString &field) const { return containsName(m_required, field); }

// Returns false so that callers can write `return fail(...)` and leave the message for
// lastError().
bool RowSet::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

// Through Sql::Query, so that every statement of a set is traced and counted
// with the rest of the program's.
bool RowSet::bindAndExec(Sql::Query &q, const QString &sql, const QHash<QString, QVariant> &named,
                         const QVariantList &positional, QString *error) const
{
    // A prepare or exec failure is written through error, which must not be null.
    if (!q.prepare(sql)) {
        *error = dbMessage(q.raw().lastError());
        return false;
    }
    // A named parameter is bound only when its placeholder occurs in sql, so parameters set for
    // one statement do not break another statement that lacks them. Positional values are bound by
    // index after that.
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        if (hasPlaceholder(sql, it.key()))
            q.bind(QLatin1Char(':') + it.key(), it.value());
    for (int i = 0; i < positional.size(); ++i)
        q.bind(i, positional.at(i));
    if (!q.exec()) {
        *error = dbMessage(q.raw().lastError());
        return false;
    }
    return true;
}

// m_view and m_inserting hold raw pointers into m_rows, so they are cleared along with it.
// Clearing m_journal here is how open() and close() drop the applied journal.
void RowSet::resetRows()
{
    m_journal.clear();
    m_view.clear();
    m_rows.clear();
    m_buffer.clear();
    m_inserting = nullptr;
    m_cursor = -1;
}

// The set stays Inactive until every row has been fetched without error; a failure leaves
// lastError set and the set closed.
bool RowSet::open()
{
    resetRows();
    m_state = State::Inactive;
    m_record = QSqlRecord();
    m_lastError.clear();
    if (!m_db.isValid() || !m_db.isOpen())
        return fail(QStringLiteral("A conexão com o banco de dados não está aberta"));
    Sql::Query query(m_db);
    QString error;
    if (!bindAndExec(query, m_statement, m_params, {}, &error))
        return fail(error);
    // Values as read, typed nulls included: the fields' types come with them.
    QSqlQuery &q = query.raw();
    // This record supplies the field names and types that convertTo, recordOf and append later
    // rely on.
    m_record = query.record();
    const int n = m_record.count();
    while (query.next()) {
        auto row = std::make_unique<Row>();
        row->values.reserve(n);
        for (int i = 0; i < n; ++i)
            row->values.append(query.typedValue(i));
        row->original = row->values;
        m_rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on a fetch error, so the error is checked after the
    // loop.
    if (q.lastError().isValid())
        return fail(dbMessage(q.lastError()));
    q.finish();
    m_state = State::Browse;
    rebuildView(nullptr);
    m_cursor = m_view.isEmpty() ? -1 : 0;
    return true;
}

// Every field is typed as text. A short row is padded with typed nulls and extra cells are
// ignored: for fields {A,B,C}, the row {"1"} becomes "1", null, null. Clearing the update table
// makes textWidth return 0 for this set.
bool RowSet::openRows(const QStringList &fields, const QList<QStringList> &rows)
{
    resetRows();
    m_lastError.clear();
    m_record = QSqlRecord();
    for (const QString &f : fields)
        m_record.append(QSqlField(f, QMetaType(QMetaType::QString)));
    for (const QStringList &r : rows) {
        auto row = std::make_unique<Row>();
        for (int i = 0; i < fields.size(); ++i)
            row->values.append(i < r.size() ? QVariant(r.at(i)) : QVariant(QMetaType(QMetaType::QString)));
        row->original = row->values;
        m_rows.push_back(std::move(row));
    }
    m_updateTable.clear();
    m_state = State::Browse;
    rebuildView(nullptr);
    m_cursor = m_view.isEmpty() ? -1 : 0;
    return true;
}

void RowSet::close()
{
    resetRows();
    m_record = QSqlRecord();
    m_state = State::Inactive;
}

// Null when the cursor is -1 or outside the visible rows, for example after the filter hid them
// all.
RowSet::Row *RowSet::current() const
{
    return (m_cursor >= 0 && m_cursor < m_view.size()) ? m_view.at(m_cursor) : nullptr;
}

// Fits value to the column's type. Null, and empty text, become a null of that type. A value of
// the same type, or a column of unknown type, passes through unchanged. Text is trimmed before
// conversion to a non-text type, so " 42 " into an integer column gives 42. If conversion fails,
// ok is false and a typed null is returned: "abc" into an integer column.
QVariant RowSet::convertTo(int column, const QVariant &value, bool *ok) const
{
    *ok = true;
    const QMetaType type = m_record.field(column).metaType();
    // An empty text is a null value, as in the grids the users know.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return QVariant(type);
    if (!type.isValid() || value.metaType() == type)
        return value;
    QVariant v = value;
    if (v.typeId() == QMetaType::QString && type.id() != QMetaType::QString)
        v = v.toString().trimmed();
    if (v.convert(type))
        return v;
    *ok = false;
    return QVariant(type);
}

// Copies m_record to keep names and types; values past the field count are ignored.
QSqlRecord RowSet::recordOf(const QList<QVariant> &values) const
{
    QSqlRecord r = m_record;
    for (int i = 0; i < values.size() && i < r.count(); ++i)
        r.setValue(i, values.at(i));
    return r;
}

// Deleted rows are skipped. The filter sees each row as a record, so a predicate can read fields
// by name.
void RowSet::rebuildView(Row *keep)
{
    const int oldCursor = m_cursor;
    m_view.clear();
    for (const auto &row : m_rows) {
        if (row->status == UpdateStatus::Deleted)
            continue;
        if (m_filter && !m_filter(recordOf(row->values)))
            continue;
        m_view.append(row.get());
    }
    // Index fields missing from the record are dropped. A stable sort keeps rows that compare
    // equal in their order in m_rows.
    if (!m_index.isEmpty()) {
        QList<QPair<int, SortField>> keys;
        for (const SortField &f : m_index) {
            const int c = fieldIndex(f.field);
            if (c >= 0)
                keys.append({c, f});
        }
        std::stable_sort(m_view.begin(), m_view.end(), [&keys](const Row *a, const Row *b) {
            for (const auto &k : keys) {
                int c = compareValues(a->values.at(k.first), b->values.at(k.first), k.second.caseInsensitive);
                if (k.second.descending)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    // The cursor follows keep when it is still visible; otherwise the old position is clamped. For
    // example, a cursor at 5 over a view that is now 3 rows long moves to 2.
    const int found = keep ? int(m_view.indexOf(keep)) : -1;
    if (found >= 0)
        m_cursor = found;
    else if (m_view.isEmpty())
        m_cursor = -1;
    else
        m_cursor = std::clamp(oldCursor, 0, int(m_view.size()) - 1);
}

// Any move or reindex first stores the pending edit. If post() fails, the caller's action is
// refused and lastError holds the post message.
bool RowSet::ensureBrowse()
{
    if (m_state == State::Inactive)
        return fail(QStringLiteral("O conjunto de registros está fechado"));
    if (m_state == State::Edit || m_state == State::Insert)
        return post();
    return true;
}

bool RowSet::seek(int row)
{
    if (!ensureBrowse() || row < 0 || row >= rowCount())
        return false;
    m_cursor = row;
    return true;
}

bool RowSet::first() { return seek(0); }
bool RowSet::last() { return seek(rowCount() - 1); }
// && evaluates ensureBrowse() first, so m_cursor + 1 is computed after post() has possibly
// re-sorted the view and moved the cursor.
bool RowSet::next() { return ensureBrowse() && seek(m_cursor + 1); }
bool RowSet::prior() { return ensureBrowse() && seek(m_cursor - 1); }

bool RowSet::locate(const QString &field, const QVariant &value)
{
    return locate(QStringList{field}, QVariantList{value});
}

// Each wanted value goes through convertTo, like setValue, so "7" finds an integer 7. A value that
// cannot be converted returns false without setting lastError. The first match in view order wins,
// and the cursor does not move when no row matches.
bool RowSet::locate(const QStringList &fields, const QVariantList &values)
{
    if (!ensureBrowse() || fields.size() != values.size())
        return false;
    QList<int> columns;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const int c = fieldIndex(fields.at(i));
        if (c < 0)
            return fail(QStringLiteral("Field '%1' not found").arg(fields.at(i)));
        bool ok = false;
        const QVariant v = convertTo(c, values.at(i), &ok);
        if (!ok)
            return false;
        columns.append(c);
        wanted.append(v);
    }
    for (int r = 0; r < m_view.size(); ++r) {
        bool match = true;
        for (int i = 0; i < columns.size() && match; ++i)
            match = sameValue(m_view.at(r)->values.at(columns.at(i)), wanted.at(i));
        if (match) {
            m_cursor = r;
            return true;
        }
    }
    return false;
}

QVariant RowSet::value(const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0 || !current())
        return QVariant();
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(c);
    return current()->values.at(c);
}

// The edit buffer stands in only for the row under the cursor.
QVariant RowSet::value(int row, int column) const
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= fieldCount())
        return QVariant();
    if (row == m_cursor && (m_state == State::Edit || m_state == State::Insert))
        return m_buffer.value(column);
    return m_view.at(row)->values.at(column);
}

QVariant RowSet::oldValue(const QString &field) const
{
    const int c = fieldIndex(field);
    const Row *r = current();
    if (c < 0 || !r)
        return QVariant();
    // A row being inserted has no previous values, so a typed null is returned. Otherwise original
    // holds the values from before the row's first posted change.
    return r->status == UpdateStatus::Inserted ? QVariant(m_record.field(c).metaType()) : r->original.value(c);
}

QSqlRecord RowSet::currentRecord() const
{
    if (!current())
        return QSqlRecord();
    if (m_state == State::Edit || m_state == State::Insert)
        return recordOf(m_buffer);
    return recordOf(current()->values);
}

RowSet::UpdateStatus RowSet::updateStatus() const { return updateStatus(m_cursor); }

// The row being appended still has status Unmodified until post(), but it is reported as Inserted
// here.
RowSet::UpdateStatus RowSet::updateStatus(int row) const
{
    if (row < 0 || row >= m_view.size())
        return UpdateStatus::Unmodified;
    const Row *r = m_view.at(row);
    return r == m_inserting ? UpdateStatus::Inserted : r->status;
}

// Defaults are looked up upper-cased, matching setDefaultValue. A field without a default gets an
// invalid QVariant, which convertTo turns into a typed null, as it does for a default that cannot
// be converted. The new row goes last in the view regardless of index or filter until post()
// rebuilds the view.
bool RowSet::append()
{
    if (!ensureBrowse())
        return false;
    auto row = std::make_unique<Row>();
    for (int c = 0; c < fieldCount(); ++c) {
        bool ok = false;
        const QVariant v = convertTo(c, m_defaults.value(fieldName(c).toUpper()), &ok);
        row->values.append(ok ? v : QVariant(m_record.field(c).metaType()));
    }
    row->original = row->values;
    m_inserting = row.get();
    m_buffer = row->values;
    m_rows.push_back(std::move(row));
    m_view.append(m_inserting);
    m_cursor = int(m_view.size()) - 1;
    m_state = State::Insert;
    return true;
}

bool RowSet::insert()
{
    if (!ensureBrowse())
        return false;
    Row *before = current();
    // With an empty view the cursor is -1. In that case before is null, so the row stays where
    // append() put it.
    const int at = std::max(m_cursor, 0);
    if (!append())
        return false;
    // append() put the row last; move it in front of the row that was current.
    if (before) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [before](const auto &p) { return p.get() == before; });
        // Moves the new last element in front of before. For example, [A,B,C,N] with B current
        // becomes [A,N,B,C], and in the view N takes B's index while B shifts down by one.
        std::rotate(it, m_rows.end() - 1, m_rows.end());
        m_view.removeLast();
        m_view.insert(at, m_inserting);
        m_cursor = at;
    }
    return true;
}

// A second edit() while editing keeps the buffer with its changes.
bool RowSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    if (!ensureBrowse() || !current())
        return fail(QStringLiteral("Não há registro para alterar"));
    m_buffer = current()->values;
    m_state = State::Edit;
    return true;
}

bool RowSet::setValue(const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    if (c < 0)
        return fail(QStringLiteral("Field '%1' not found").arg(field));
    // Assigning a value in Browse enters Edit on the current row. A failed conversion leaves the
    // buffer as it was.
    if (m_state == State::Browse && !edit())
        return false;
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(QStringLiteral("O conjunto de registros não está em edição"));
    bool ok = false;
    const QVariant v = convertTo(c, value, &ok);
    if (!ok)
        return fail(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), fieldName(c)));
    m_buffer[c] = v;
    return true;
}

// A row is numbered only at its first logged change (0 means unlogged), so the numbers keep the
// order in which rows were first changed. For example, editing A (1), deleting B (2), then editing
// A again leaves A at 1.
void RowSet::addToLog(Row *row)
{
    if (row->logSeq == 0)
        row->logSeq = ++m_logCounter;
}

bool RowSet::post()
{
    if (m_state == State::Browse)
        return true;
    if (m_state == State::Inactive)
        return fail(QStringLiteral("O conjunto de registros está fechado"));
    for (int c = 0; c < fieldCount(); ++c) {
        // Required fields are checked on the buffer; the handler is called before the failure is
        // returned.
        if (isRequired(fieldName(c)) && m_buffer.at(c).isNull()) {
            const QString message = QStringLiteral("Field '%1' must have a value").arg(fieldName(c));
            if (m_postError)
                m_postError(message);
            return fail(message);
        }
    }
    Row *row = m_state == State::Insert ? m_inserting : current();
    if (m_state == State::Insert) {
        row->values = m_buffer;
        row->status = UpdateStatus::Inserted;
        addToLog(row);
        m_inserting = nullptr;
    } else {
        // An edit that changed nothing leaves the row Unmodified and unlogged.
        bool changed = false;
        for (int c = 0; c < fieldCount() && !changed; ++c)
            changed = !sameValue(m_buffer.at(c), row->values.at(c));
        if (changed) {
            // Only the first change takes the snapshot into original; a row that is already
            // Modified keeps its earlier values there.
            if (row->status == UpdateStatus::Unmodified) {
                row->original = row->values;
                row->status = UpdateStatus::Modified;
            }
            row->values = m_buffer;
            addToLog(row);
        }
    }
    m_buffer.clear();
    m_state = State::Browse;
    // Rebuilding applies the index and filter to the new values and keeps the cursor on the row; a
    // row that no longer passes the filter leaves the view.
    rebuildView(row);
    return true;
}

void RowSet::cancel()
{
    // The unposted row is erased from both m_view and m_rows, and the cursor is clamped to the
    // position it held.
    if (m_state == State::Insert && m_inserting) {
        Row *row = m_inserting;
        m_inserting = nullptr;
        const int at = int(m_view.indexOf(row));
        m_view.removeAll(row);
        m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &p) { return p.get() == row; }));
        m_cursor = m_view.isEmpty() ? -1 : std::clamp(at, 0, int(m_view.size()) - 1);
    }
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    m_buffer.clear();
}

bool RowSet::deleteRow()
{
    // Deleting a row that has not been posted is the same as cancelling it. An unposted edit is
    // discarded, not saved, before the delete.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_state != State::Browse || !current())
        return fail(QStringLiteral("Não há registro para excluir"));
    Row *row = current();
    const int at = m_cursor;
    // A posted insert is dropped outright. Any other row stays in m_rows as Deleted, with its
    // original values for pendingDeletions.
    if (row->status == UpdateStatus::Inserted) {
        m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &p) { return p.get() == row; }));
    } else {
        if (row->status == UpdateStatus::Unmodified)
            row->original = row->values;
        row->status = UpdateStatus::Deleted;
        addToLog(row);
    }
    m_view.removeAt(at);
    // The cursor keeps its index, which now points at the next row, or at the last row when the
    // deleted row was last: a view of 3 rows with the cursor at 2 leaves it at 1.
    m_cursor = m_view.isEmpty() ? -1 : std::min(at, int(m_view.size()) - 1);
    return true;
}

// Counts all rows, hidden ones included; a row being appended but not yet posted is still
// Unmodified and is not counted.
int RowSet::changeCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const auto &r) { return r->status != UpdateStatus::Unmodified; }));
}

int RowSet::pendingCount(UpdateStatus status) const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [status](const auto &r) { return r->status == status; }));
}

QList<QSqlRecord> RowSet::pendingDeletions() const
{
    QList<QSqlRecord> out;
    for (const auto &r : m_rows)
        if (r->status == UpdateStatus::Deleted)
            out.append(recordOf(r->original));
    return out;
}

// cancel() runs first so that an unposted insert is erased before the loop. keep is set to null
// when its row is erased, so the cursor then falls back to clamping.
void RowSet::cancelUpdates()
{
    cancel();
    m_journal.clear();
    Row *keep = current();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *r = it->get();
        if (r->status == UpdateStatus::Inserted) {
            if (r == keep)
                keep = nullptr;
            it = m_rows.erase(it);
            continue;
        }
        if (r->status != UpdateStatus::Unmodified)
            r->values = r->original;
        r->status = UpdateStatus::Unmodified;
        r->logSeq = 0;
        ++it;
    }
    if (m_state != State::Inactive)
        rebuildView(keep);
}

// On an open set, a pending edit is posted first; if that fails, the index is left unchanged. On a
// closed set, the index is only stored and takes effect at open().
void RowSet::setIndex(const QList<SortField> &fields)
{
    if (isOpen() && !ensureBrowse())
        return;
    m_index = fields;
    if (isOpen())
        rebuildView(current());
}

void RowSet::clearIndex() { setIndex({}); }

// Same order as setIndex: the pending edit is posted, then the view is rebuilt around the current
// row.
void RowSet::setFilter(RowPredicate predicate)
{
    if (isOpen() && !ensureBrowse())
        return;
    m_filter = std::move(predicate);
    if (isOpen())
        rebuildView(current());
}

// The value is converted once, to the column's type. If that conversion fails, the predicate
// rejects every row. An unknown field, which includes any field of a closed set whose record is
// empty, is compared with the value as given.
void RowSet::setFilter(const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    bool ok = true;
    const QVariant wanted = c >= 0 ? convertTo(c, value, &ok) : value;
    const QString name = field;
    setFilter([name, wanted, ok](const QSqlRecord &r) { return ok && sameValue(r.value(name), wanted); });
}

void RowSet::clearFilter() { setFilter(RowPredicate()); }
