#pragma once

#include <QString>
#include <QStringList>

#include "data/DbSettings.h"

// Creating databases is not something QtSql can do; it goes through the
// Firebird command-line tool with an argument list, the script on stdin.
namespace FirebirdAdmin {

// isql-fb on Debian, isql elsewhere; SAGRES_ISQL overrides.
QString isqlProgram();

struct Result {
    bool ok = false;
    QString output; // what the tool printed, for the error message
};

// Creates a database at path (embedded, a local file) owned by settings.user,
// dialect 3, default character set WIN1252, then runs the scripts in order.
Result createDatabase(const QString &path, const QStringList &scripts,
                      const DbSettings &settings = DbSettings::fromEnvironment());

// Runs a script against an existing database.
Result runScript(const QString &database, const QString &script,
                 const DbSettings &settings = DbSettings::fromEnvironment());

// The DDL shipped with the program (":/schema/host.sql", ":/schema/pcasp.sql").
QString bundledScript(const QString &name);

} // namespace FirebirdAdmin
