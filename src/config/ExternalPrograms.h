#pragma once

#include <QString>

#include <functional>

#include "config/HostEnvironment.h"

class UserDialogs;

// The two programs outside this module that the main window starts: the
// court's SAGRES collector and the duplicate-supplier repair tool. Both start
// detached from an argument list, never from a shell command line.
namespace ExternalPrograms {

// Addresses that are settings: SAGRES_HELP_URL and SAGRES_MIRLAN_URL override them.
struct Settings {
    QString helpUrl;
    QString repairToolDownloadUrl;

    static Settings defaults();
    static Settings fromEnvironment();
};

inline constexpr char kCollectorIni[] = "TCEPI2014.INI";
inline constexpr char kDefaultCollector[] = "C:\\ValidadorSagres2014\\ValidadorSagres.bat";
inline constexpr char kRepairTool[] = "Mirlan.exe";

// TCEPI2014.INI in the program folder, under the spelling it already has there.
QString collectorIniPath(const HostEnvironment &env);
// FILETESTE2014 of [PATH] as stored; empty when the file or the key is missing.
QString storedCollectorPath(const HostEnvironment &env);
// Stores path (also an empty one) as FILETESTE2014 of [PATH], creating the file
// and the section when missing and keeping the other keys; false when the file
// could not be written.
bool saveCollectorPath(const HostEnvironment &env, const QString &path);

// The collector's batch file: FILETESTE2014 of [PATH] in TCEPI2014.INI when it
// names an existing file, else the default path.
QString collectorPath(const HostEnvironment &env);
QString collectorMissingCaption();
QString collectorMissingMessage(const QString &path);

// Opens a file with the system's "open" action; false when it could not.
using Opener = std::function<bool(const QString &file)>;

// Opens the collector with its own folder as working folder, which is
// restored afterwards; shows the missing-file message when there is no file.
// True when the file was handed to opener.
bool openCollector(const HostEnvironment &env, UserDialogs &dialogs, const Opener &opener);

// Full path of the repair tool in the program folder, empty when missing.
// Off Windows a file without ".exe" is accepted too.
QString repairToolPath(const HostEnvironment &env);
QString repairToolCaption();
QString repairToolMissingMessage(const HostEnvironment &env, const Settings &settings);
QString repairToolErrorMessage();

// Starts program detached in workingFolder; false when it could not be started.
using Starter = std::function<bool(const QString &program, const QString &workingFolder)>;
bool startDetached(const QString &program, const QString &workingFolder);

// Starts the repair tool, or shows why it could not. True when started.
bool startRepairTool(const HostEnvironment &env, UserDialogs &dialogs, const Settings &settings,
                     const Starter &starter = startDetached);

} // namespace ExternalPrograms
