#pragma once

#include <QString>

#include "config/HostEnvironment.h"

// Why a database the host INI points to was not found, told from the INI's
// side so that the person who keeps the installation knows what to fix.
struct ZeltIniFault {
    QString iniPath; // the host INI read, full path
    QString key;     // the key at fault ("[ZELT] Ano"), else the keys the path is made of
    QString cause;   // what is wrong, in the user's words; empty when nothing can be told
};

// For the database file databasePath, found through the resolver code
// ("B" the host database, "TB" the PCASP database): the first fault of the
// INI (file missing or empty, no [ZELT] section, a key missing, empty or, for
// the host database, a year that is not four digits), else, on this computer,
// the folder or the file that is not there. Through a server nothing can be
// looked at: the cause is then left empty.
ZeltIniFault explainMissingDatabase(const HostEnvironment &env, const QString &code, const QString &databasePath);
