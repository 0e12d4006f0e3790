/*
 * Works out which folders the host INI files are read from. fromSystem settles the program folder
 * and the per-user base folder, and programFolderPath and perUserIniFolder turn them into folder
 * paths that end with a separator. iniFilePath chooses between those two folders by reading a
 * terminal-services switch from the program folder's INI; when the switch is on, it copies the
 * requested file into the per-user folder the first time. findFileNoCase lets every lookup find a
 * file whose name differs only in case, which matters on case-sensitive file systems. zeltIniPath
 * combines these steps for the host's main INI.
 */
#include "config/HostEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "config/IniFile.h"

QString HostEnvironment::defaultClientSeparator()
{
    return QString(QDir::separator());
}

HostEnvironment HostEnvironment::fromSystem()
{
    HostEnvironment env;
    // A set variable replaces the executable's folder; a relative value is made absolute against
    // the current directory.
    const QString configured = qEnvironmentVariable("SAGRES_PROGRAM_DIR");
    env.programFolder = QDir::toNativeSeparators(configured.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                      : QDir(configured).absolutePath());
#ifdef Q_OS_WIN
    // On Windows a missing APPDATA leaves appData empty, which perUserIniFolder turns into no
    // per-user folder.
    env.appData = qEnvironmentVariable("APPDATA");
#else
    // APPDATA set, even to an empty value, is taken as is and can switch the per-user folder off;
    // the standard configuration location is used only when it is unset.
    if (qEnvironmentVariableIsSet("APPDATA"))
        env.appData = qEnvironmentVariable("APPDATA");
    else
        env.appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    return env;
}

HostEnvironment HostEnvironment::withProgramFolder(const QString &folder)
{
    // appData still comes from the system; only the program folder is replaced.
    HostEnvironment env = fromSystem();
    env.programFolder = QDir::toNativeSeparators(folder);
    return env;
}

QString findFileNoCase(const QString &folder, const QString &name)
{
    // folder must already end with a separator; an empty folder returns name without listing
    // anything.
    if (folder.isEmpty() || QFileInfo::exists(folder + name))
        return name;
    // Directories are not listed, so a folder with a matching name is never returned.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        // When several spellings exist, the first one in listing order wins.
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

QString programFolderPath(const HostEnvironment &env)
{
    QString folder = env.programFolder;
    // A trailing '/' is accepted on every platform, so "C:/x/" gets no extra separator.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString perUserIniFolder(const QString &appData)
{
    if (appData.trimmed().isEmpty())
        return QString();
    const QString sep = appData.contains(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral("\\");
    return appData + sep + QStringLiteral("Norvane") + sep + QStringLiteral("ZELT_8") + sep;
}

namespace {

bool fileExistsNoCase(const QString &folder, const QString &name)
{
    // isFile rejects a folder that has the file's name.
    return QFileInfo(folder + findFileNoCase(folder, name)).isFile();
}

} // namespace

QString iniFilePath(const HostEnvironment &env, const QString &fileName, bool forceCopy)
{
    const QString programFolder = programFolderPath(env);
    const QString userFolder = perUserIniFolder(env.appData);

    // The switch is always read from the program folder's INI, never from a per-user copy; it
    // defaults to "N".
    const QString zeltIni = programFolder + findFileNoCase(programFolder, QStringLiteral("ZELT.INI"));
    const QString terminal = IniFile::read(zeltIni, QStringLiteral("ZELT"), QStringLiteral("TERMINAL_SERVICES"),
                                           QStringLiteral("N"));
    // Only "S", after trimming and in that case, turns per-user copies on.
    if (terminal.trimmed() != QLatin1String("S"))
        return programFolder;
    if (userFolder.isEmpty())
        return programFolder;

    if (!fileExistsNoCase(userFolder, fileName) || forceCopy) {
        // mkpath creates every missing level; if it fails, the shared program folder is used.
        if (!QDir().mkpath(userFolder))
            return programFolder;
        // Never overwrites: an existing copy makes the copy fail, as on the host.
        const QString source = findFileNoCase(programFolder, fileName);
        if (fileExistsNoCase(userFolder, source) || !QFile::copy(programFolder + source, userFolder + source))
            return programFolder;
    }
    // Checked again after the copy, so the per-user folder is chosen only when the file is really
    // there.
    return fileExistsNoCase(userFolder, fileName) ? userFolder : programFolder;
}

QString zeltIniPath(const HostEnvironment &env)
{
    const QString folder = iniFilePath(env, QStringLiteral("ZELT.INI"), false);
    // The name is matched without regard to case in whichever folder was chosen.
    return folder + findFileNoCase(folder, QStringLiteral("zelt.ini"));
}
