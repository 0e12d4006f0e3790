#pragma once

#include <QString>

// Where the host INI files are looked for. Built from the running program by
// fromSystem(); the export command line and the tests give their own folders.
struct HostEnvironment {
    // Folder of the program, where "ZELT.INI", "TCEPI2014.INI" and the error log live.
    QString programFolder;
    // APPDATA (or the per-user configuration folder off Windows); blank means no
    // per-user folder.
    QString appData;
    // Separator of paths meant for this computer; the tests of Windows layouts set "\".
    QString clientSeparator = defaultClientSeparator();

    static QString defaultClientSeparator();
    // The program folder and the user's APPDATA. The program folder is the one
    // SAGRES_PROGRAM_DIR names, else the executable's: an installed program sits
    // in a system folder, apart from the suite's files.
    static HostEnvironment fromSystem();
    // As fromSystem(), with another program folder (the CLI's --ini-dir).
    static HostEnvironment withProgramFolder(const QString &folder);
};

// The spelling under which name exists in folder, compared without regard to
// case; name itself when no such file exists.
QString findFileNoCase(const QString &folder, const QString &name);

// programFolder ending with the platform's separator.
QString programFolderPath(const HostEnvironment &env);

// APPDATA + sep + "Norvane" + sep + "ZELT_8" + sep, sep being "/" when appData
// holds a "/" and "\" otherwise; empty when appData is blank.
QString perUserIniFolder(const QString &appData);

// Folder from which the host INI fileName is read, ending with a separator. On a
// terminal server each user gets a private copy, made once and never refreshed.
// Host: PASTA_INI
QString iniFilePath(const HostEnvironment &env, const QString &fileName, bool forceCopy);

// Full path of the host's "zelt.ini" as iniFilePath(env, "ZELT.INI", false) finds it.
QString zeltIniPath(const HostEnvironment &env);
