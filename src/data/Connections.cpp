/*
 * Opens and closes named Qt SQL connections through the Firebird driver. open registers a
 * connection under the caller's name with user, password and an optional role, and unregisters it
 * again when opening fails. uniqueName hands out distinct names from a process-wide atomic
 * counter. Scoped takes such a name, opens at construction, closes in its destructor, and looks
 * the handle up again by name in db().
 */
#include "data/Connections.h"

#include <QAtomicInt>
#include <QSqlError>

namespace Connections {

bool driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QString::fromLatin1(FirebirdDriverName));
}

QSqlDatabase open(const QString &connectionName, const QString &database, const DbSettings &settings,
                  QString *error, QSqlError *sqlError)
{
    // Qt's Firebird driver always attaches with dialect 3 and the UTF8 client
    // character set; Firebird transliterates from each column's own set.
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(FirebirdDriverName), connectionName);
    db.setDatabaseName(database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    if (!settings.role.isEmpty())
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + settings.role);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        if (sqlError)
            *sqlError = db.lastError();
        // The local handle is released before removeDatabase, which expects no QSqlDatabase still
        // in use for that name.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    return db;
}

void close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The inner block ends the handle's life before removeDatabase, for the same reason.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString uniqueName(const QString &prefix)
{
    static QAtomicInt counter;
    // fetchAndAdd returns the old value, so the first name is prefix_1, then prefix_2.
    return prefix + QLatin1Char('_') + QString::number(counter.fetchAndAddRelaxed(1) + 1);
}

Scoped::Scoped(const QString &prefix, const QString &database, const DbSettings &settings)
    : m_name(uniqueName(prefix))
{
    // The name is kept even on failure; the destructor's close then finds no such connection and
    // returns.
    m_open = open(m_name, database, settings, &m_error, &m_sqlError).isValid();
}

Scoped::~Scoped()
{
    close(m_name);
}

QSqlDatabase Scoped::db() const
{
    // Passing false keeps Qt from reopening a closed connection.
    return QSqlDatabase::database(m_name, false);
}

} // namespace Connections
