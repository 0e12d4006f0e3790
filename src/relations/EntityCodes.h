#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "data/RowSet.h"

class HostDatabase;

// The entities' SAGRES codes (TABEMPRESA.CODAUDESP) and the budget unit that
// stands for each entity (TABEMPRESA.CODLO_TCE).
namespace EntityCodes {

QString statement();
// The window's set: entities are only changed, never added or removed; an
// update names the columns it changes with their values as read.
RowSet makeSet(const QSqlDatabase &db);

// The host's posting locks (the single CADCLI row); a null date is not set.
struct LockDates {
    QDate trava;
    QDate travadiario;
};
bool readLocks(const QSqlDatabase &db, LockDates *locks, QString *error);

struct SaveOutcome {
    bool saved = false;
    QString error; // the database's message when not saved
};

// "&OK": posts the row being edited and writes every pending change with the
// posting locks suspended. Suspension, changes and restoration are one
// transaction (a savepoint of one already open), so no failure, crash or
// lost connection can leave the locks cleared: what is not committed never
// happened. A row the database rejects fails the save; then nothing is kept
// and every change stays pending for the next save.
SaveOutcome save(RowSet &set);

QString successMessage();
// Why a unit code typed for an entity is refused: the unit list has no such unit.
QString unknownUnitMessage(const QString &typed);
// The text shown when the save failed: the prefix, CR LF and the error.
QString failureMessage(const QString &error);

} // namespace EntityCodes
