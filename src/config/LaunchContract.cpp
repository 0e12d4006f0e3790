/*
 * Turns the command line into LaunchArguments and supplies the fixed texts of the refusal dialog
 * and the window captions. mainWindowCaption inspects the program folder to choose between the
 * designed caption and one that carries a file's modification time and the version.
 */
#include "config/LaunchContract.h"

#include <QDir>
#include <QFileInfo>

#include "config/HostEnvironment.h"

namespace LaunchContract {

LaunchArguments parse(const QStringList &arguments)
{
    LaunchArguments result;
    // Argument 0 is the program, and the marker must match exactly, with case.
    result.accepted = arguments.size() > 1 && arguments.at(1) == QLatin1String(kLaunchMarker);
    // The user name is taken even when the start is refused; without a second argument it stays
    // empty and diagnostic stays false.
    if (arguments.size() > 2)
        result.userName = arguments.at(2);
    result.diagnostic = result.userName == QLatin1String(kDiagnosticUser);
    return result;
}

QString refusalCaption()
{
    return QStringLiteral("Atenção");
}

QString refusalMessage()
{
    return QStringLiteral("Este módulo deve ser executado a partir do sistema ZELT.");
}

QString processTitle()
{
    return QStringLiteral("TCE-RR [SAGRES 2014]");
}

QString designedCaption()
{
    return QStringLiteral("Tribunal de Contas do Estado de Roraima");
}

QString programVersion()
{
    QStringList parts = QStringLiteral(SAGRES_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString mainWindowCaption(const QString &programFolder, const QString &version)
{
    QString folder = programFolder;
    // '/' is appended rather than the native separator; Qt accepts it on every platform.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QLatin1Char('/');
    if (!QFileInfo::exists(folder + findFileNoCase(folder, QStringLiteral("ostrep.exe"))))
        return designedCaption();
    // The date shown is the one of "ostrel.exe", not of the file tested above,
    // in the process's dd/mm/yyyy form whatever the machine's locale.
    const QFileInfo rel(folder + findFileNoCase(folder, QStringLiteral("ostrel.exe")));
    // When that file is missing, the stamp is empty but the longer caption is still returned.
    const QString stamp =
        rel.exists() ? rel.lastModified().toString(QLatin1String(kShortDateFormat) + QStringLiteral(" HH:mm")) : QString();
    return QStringLiteral("ZELT 8.0 - MODULO TCE-RR - Atualizado dia ") + stamp + QStringLiteral("   ") +
           QStringLiteral("Versão : ") + version;
}

} // namespace LaunchContract
