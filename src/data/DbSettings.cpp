/*
 * Starts from the defaults. A non-blank SAGRES_DB_USER replaces the user (trimmed), and a set
 * SAGRES_DB_PASSWORD replaces the password, even when empty.
 */
#include "data/DbSettings.h"

#include <QtGlobal>

DbSettings DbSettings::fromEnvironment()
{
    DbSettings s;
    const QString user = qEnvironmentVariable("SAGRES_DB_USER");
    if (!user.trimmed().isEmpty())
        s.user = user.trimmed();
    if (qEnvironmentVariableIsSet("SAGRES_DB_PASSWORD"))
        s.password = qEnvironmentVariable("SAGRES_DB_PASSWORD");
    return s;
}
