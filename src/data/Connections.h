#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "data/DbSettings.h"

// Every Firebird connection of the program is opened here, with the settings
// they all share: dialect 3, the role, the fixed user, no login dialog.
namespace Connections {

// True when the Qt Firebird driver plugin (and with it the client library)
// can be loaded.
bool driverAvailable();

// Opens a named connection to database (a local file, or "server:path").
// On failure the connection is removed again, *error holds the driver's
// text and *sqlError the whole error (engine lines and SQLCODE); the returned
// handle is then invalid.
QSqlDatabase open(const QString &connectionName, const QString &database, const DbSettings &settings,
                  QString *error, QSqlError *sqlError = nullptr);

// Closes and removes a named connection; safe when it does not exist.
void close(const QString &connectionName);

// A connection name not used by anyone else in this process.
QString uniqueName(const QString &prefix);

// Keeps a short-lived connection for one scope.
class Scoped {
public:
    Scoped(const QString &prefix, const QString &database, const DbSettings &settings);
    ~Scoped();
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;

    bool isOpen() const { return m_open; }
    const QString &error() const { return m_error; }
    const QSqlError &sqlError() const { return m_sqlError; }
    QSqlDatabase db() const;

private:
    QString m_name;
    QString m_error;
    QSqlError m_sqlError;
    bool m_open = false;
};

} // namespace Connections
