#pragma once

#include <QSqlError>
#include <QString>

// Why a database could not be opened, or stopped answering. Qt hands over the
// SQLCODE (-902 for every one of these) and the engine's lines, not the ISC
// status codes, so the cause is read from the engine's own message texts.
namespace DatabaseFailure {

enum class Cause {
    Missing,        // the file is not there
    InUse,          // another program holds the file (embedded engine lock)
    LoginRefused,   // user name and password refused
    Damaged,        // not a database, or one this engine cannot read
    Unreachable,    // no server answers at that address
    ConnectionLost, // the server stopped answering an open connection
    Other,
};

// The engine's lines as Qt joins them, or the driver's text when there are none.
QString engineText(const QSqlError &error);

Cause classify(const QString &engineText);

// Where a database was looked for, told after the reason it did not open.
struct Location {
    QString iniPath;      // the host INI the path came from
    QString databasePath; // the database tried
    QString key;          // the INI key at fault; empty when the file was found
    QString cause;        // why it was not found; empty when it was
};

// The message at start for a database of the program that did not open: an
// empty databaseName for the host database, else the file's name. Missing keeps
// the program's long-standing "não encontrada" text as its first line; the
// others carry the engine's text after them. Then the lines of where.
QString openFailureMessage(Cause cause, const QString &databaseName, const QString &engineText,
                           const Location &where = {});

// The message when the server behind an open connection is gone.
QString connectionLostMessage(const QString &engineText);

// The message when a statement meets a database file it cannot read (cut
// short, overwritten): the damage is named, not the statement that met it.
QString damagedMessage(const QString &databasePath, const QString &engineText);

} // namespace DatabaseFailure
