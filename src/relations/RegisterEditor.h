#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include "data/RowSet.h"

class HostDatabase;

// A statement of a list and the values bound to its named parameters
// (names without the colon). Typed values travel here, never in the text.
struct ListQuery {
    QString statement;
    QHash<QString, QVariant> parameters;
};

// The editing flow the register windows share: one edited row set opened by
// its key (a register set of the data module, showing at most one row), a
// read-only list of rows to pick from, and the commands of the command bar.
//
// Database errors of saves and list loads are shown through the data
// module's handleDatabaseError (the edited set's own handlers report rejected
// rows); navigation reports nothing and leaves the message to the window.
// Nothing is lost on a failed save: rejected and rolled-back changes stay
// pending in the edited set until cancel() or a later save().
class RegisterEditor {
public:
    enum class Move { First, Prior, Next, Last };

    RegisterEditor(HostDatabase &dm, RowSet &edited, const QString &keyField = QStringLiteral("CODIGO"));
    ~RegisterEditor();
    RegisterEditor(const RegisterEditor &) = delete;
    RegisterEditor &operator=(const RegisterEditor &) = delete;

    HostDatabase &dm() const { return m_dm; }
    RowSet &edited() { return m_edited; }
    RowSet &list() { return m_list; }
    const QString &keyField() const { return m_key; }

    // Closes the list and opens it with query; on failure the message is shown
    // and the list stays closed.
    bool openList(const ListQuery &query);
    // The last query again, with the shown row made current when it is listed.
    bool reloadList();

    // A row is shown when the edited set is open on one.
    bool hasShownRow() const;
    QVariant shownKey() const;
    // Opens the edited set on the row with this key (an empty set when none).
    bool load(const QVariant &key);

    bool isEditing() const { return m_editing; }
    // A new row: the edited set reopened empty (key 0) and a row appended.
    bool beginInsert();
    // Only with a shown row.
    bool beginEdit();
    // Posts the edit, then applies every pending change in one transaction
    // (started unless one is open) and reloads the list. False when the
    // database refused: the changes stay pending and the edit goes on.
    bool save();
    // Drops the edit and every pending change and rolls back an open transaction.
    void cancel();
    // Deletes the shown row and saves. A refused deletion brings the row back.
    bool deleteShown();

    // Moves through the list (opened with navigation first, for First and Last
    // always, for Prior and Next when it is closed) and loads the row reached.
    // False on a database error, which is not shown; lastError() has it.
    bool move(Move move, const ListQuery &navigation);

    // What a window shows when a navigation button fails (caption "Erro").
    static QString openRecordError();

    // Forgets the shown row (the edited set is closed).
    void clearShown();
    void closeAll();
    QString lastError() const { return m_lastError; }

private:
    bool openListQuietly(const ListQuery &query);
    bool report(const QString &message);

    HostDatabase &m_dm;
    RowSet &m_edited;
    RowSet m_list;
    QString m_key;
    ListQuery m_query;
    bool m_editing = false;
    QString m_lastError;
};
