/*
 * Drives a register window over two row sets. One is the edited set, borrowed from the caller and
 * reopened by key through its key parameter. The other is a list set the editor owns, opened from
 * a ListQuery that is kept so it can be reloaded. beginInsert and beginEdit set m_editing; a
 * successful save, cancel, deleteShown and closeAll clear it. Failures are stored in m_lastError.
 * report() also passes them to the data module's handler, while openListQuietly and load only
 * store them, which keeps move() silent.
 */
#include "relations/RegisterEditor.h"

#include "data/HostDatabase.h"

RegisterEditor::RegisterEditor(HostDatabase &dm, RowSet &edited, const QString &keyField)
    : m_dm(dm), m_edited(edited), m_list(dm.connection()), m_key(keyField)
{
}

RegisterEditor::~RegisterEditor()
{
    closeAll();
}

// This always returns false, so callers can write "return report(...)" or "ok || report(...)".
bool RegisterEditor::report(const QString &message)
{
    m_lastError = message;
    m_dm.handleDatabaseError(message);
    return false;
}

bool RegisterEditor::openListQuietly(const ListQuery &query)
{
    // The query is kept before the open, so reloadList repeats it even after a failed open.
    m_query = query;
    m_list.close();
    m_list.clearParameters();
    m_list.setStatement(query.statement);
    for (auto it = query.parameters.cbegin(); it != query.parameters.cend(); ++it)
        m_list.setParameter(it.key(), it.value());
    if (m_list.open())
        return true;
    m_lastError = m_list.lastError();
    return false;
}

bool RegisterEditor::openList(const ListQuery &query)
{
    return openListQuietly(query) || report(m_lastError);
}

bool RegisterEditor::reloadList()
{
    if (!openList(m_query))
        return false;
    // This puts the list's cursor on the row the window shows, so the picker and navigation start
    // from it.
    if (hasShownRow())
        m_list.locate(m_key, shownKey());
    return true;
}

bool RegisterEditor::hasShownRow() const
{
    // An open but empty set (one loaded on an unknown key) counts as showing no row.
    return m_edited.isOpen() && m_edited.position() >= 0;
}

QVariant RegisterEditor::shownKey() const
{
    return hasShownRow() ? m_edited.value(m_key) : QVariant();
}

bool RegisterEditor::load(const QVariant &key)
{
    // The key parameter only takes effect on open, so the set is closed first.
    m_edited.close();
    m_edited.setParameter(m_key, key);
    if (m_edited.open())
        return true;
    m_lastError = m_edited.lastError();
    return false;
}

bool RegisterEditor::beginInsert()
{
    // Opened on key 0 the set is empty but knows its fields.
    if (!load(0))
        return report(m_lastError);
    if (!m_edited.append())
        return report(m_edited.lastError());
    m_editing = true;
    return true;
}

bool RegisterEditor::beginEdit()
{
    // This returns false without a message, both when no row is shown and when the set refuses
    // edit().
    if (!hasShownRow() || !m_edited.edit())
        return false;
    m_editing = true;
    return true;
}

bool RegisterEditor::save()
{
    // A refused post was shown by the set's own handler.
    if (!m_edited.post()) {
        m_lastError = m_edited.lastError();
        return false;
    }
    const SaveResult result = saveChanges(m_edited);
    if (!result.ok()) {
        // When saveChanges gives no message, the edited set's own last error is used.
        m_lastError = result.error.isEmpty() ? m_edited.lastError() : result.error;
        // Rejected rows were shown one by one; a transaction that could not
        // start or commit was not.
        if (result.rejected <= 0)
            report(m_lastError);
        return false;
    }
    m_editing = false;
    // A failed reload is reported but does not undo the save, so save() still returns true.
    reloadList();
    return true;
}

void RegisterEditor::cancel()
{
    m_edited.cancelUpdates();
    // Our saves never leave a transaction open; one left by anything else ends here.
    QSqlDatabase db = m_dm.connection();
    if (db.isOpen())
        db.rollback();
    m_editing = false;
}

bool RegisterEditor::deleteShown()
{
    if (!hasShownRow())
        return false;
    // The delete stays pending if save() fails, as every unsaved change does.
    m_editing = false;
    if (!m_edited.deleteRow())
        return report(m_edited.lastError());
    return save();
}

bool RegisterEditor::move(Move move, const ListQuery &navigation)
{
    m_lastError.clear();
    // First and Last always reopen the list so they see current data. Prior and Next reuse the
    // open list and only open it when it is closed.
    if ((move == Move::First || move == Move::Last || !m_list.isOpen()) && !openListQuietly(navigation))
        return false;
    // With nothing listed the shown row is forgotten and the move counts as a success.
    if (m_list.isEmpty()) {
        clearShown();
        return true;
    }
    switch (move) {
    case Move::First:
        m_list.first();
        break;
    case Move::Last:
        m_list.last();
        break;
    case Move::Prior:
    case Move::Next:
        // The shown row may be missing from a filtered list: then the move
        // starts from the list's own position.
        if (hasShownRow())
            m_list.locate(m_key, shownKey());
        if (move == Move::Next)
            m_list.next();
        else
            m_list.prior();
        break;
    }
    return load(m_list.value(m_key));
}

QString RegisterEditor::openRecordError()
{
    return QStringLiteral("Erro ao Abrir o Registro!");
}

void RegisterEditor::clearShown()
{
    // Pending changes are dropped before the close so they are not kept with a closed set.
    m_edited.cancelUpdates();
    m_edited.close();
}

void RegisterEditor::closeAll()
{
    m_list.close();
    clearShown();
    m_editing = false;
}
