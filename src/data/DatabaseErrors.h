#pragma once

#include <QString>

#include <functional>
#include <optional>

class UserDialogs;

// What the lock check reads from the client row of the host database.
struct DatabaseLock {
    QString bloqBanco;
    QString bloqNome;
    QString bloqMsg;
};

// Opens its own short connection and reads the lock columns; nullopt when
// the check itself fails.
using LockCheck = std::function<std::optional<DatabaseLock>()>;

// Shows the user the message that fits a database error. Returns true when a
// message was shown. A deadlock ends the program through dialogs.endProgram()
// after every message has been shown.
// Host: TRATA_ERRO_BANCO
bool handleDatabaseError(const QString &message, UserDialogs &dialogs, const LockCheck &lockCheck);

// Upper-cases a to z only; accented letters stay as they are, which the lock
// rule's pattern depends on.
QString upperAscii(const QString &text);

struct DbSettings;

// The lock check on the host database: a connection of its own to the path
// that databasePath() gives at the time of the check (the INI is read afresh).
LockCheck hostLockCheck(std::function<QString()> databasePath, const DbSettings &settings);
