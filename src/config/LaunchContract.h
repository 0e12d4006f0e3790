#pragma once

#include <QString>
#include <QStringList>

// How the host suite starts the module: argument 1 is the launch marker,
// argument 2 the logged-in user. README documents both values for the host.
namespace LaunchContract {

// Marker the host passes as the first argument; any other start is refused.
inline constexpr char kLaunchMarker[] = "ZELT_TCERR_2014";
// User name that switches the export window into its diagnostic mode.
inline constexpr char kDiagnosticUser[] = "diagno";

struct LaunchArguments {
    bool accepted = false;
    QString userName;
    bool diagnostic = false;
};

// arguments as QCoreApplication::arguments() gives them (the program first).
LaunchArguments parse(const QStringList &arguments);

QString refusalCaption();
QString refusalMessage();

// Process title and the window caption the main window is designed with.
QString processTitle();
QString designedCaption();

// The four numbers of the build's version, joined by ".".
QString programVersion();

// Caption of the main window: the sibling court module in the program folder
// changes it, otherwise the designed caption stays.
QString mainWindowCaption(const QString &programFolder, const QString &version);

// Qt form of the process short date format "dd/mm/yyyy".
inline constexpr char kShortDateFormat[] = "dd/MM/yyyy";

} // namespace LaunchContract
