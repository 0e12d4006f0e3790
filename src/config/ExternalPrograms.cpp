/*
 * Finds, configures and launches the two outside programs, and builds the Portuguese captions and
 * messages shown when they cannot be used. Files are located in the program folder under whatever
 * letter case they already have there. The collector's path is read from and written to an INI
 * file through IniFile. Launching goes through the injected Opener and Starter functions, so tests
 * can replace the real system calls. A missing file, or a repair tool that fails to start, is
 * reported through UserDialogs and the function returns false.
 */
#include "config/ExternalPrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "config/IniFile.h"
#include "base/UserDialogs.h"

namespace ExternalPrograms {

Settings Settings::defaults()
{
    return {QStringLiteral("https://www.norvane.com.br/ajuda/ZELT8_TCERR_SAGRES2014.pdf"),
            QStringLiteral("https://www.norvane.com.br/downloads/Mirlan.exe")};
}

Settings Settings::fromEnvironment()
{
    // A variable replaces its default only when it is set and non-empty, so an empty variable
    // keeps the default address.
    Settings s = defaults();
    const QString help = qEnvironmentVariable("SAGRES_HELP_URL");
    if (!help.isEmpty())
        s.helpUrl = help;
    const QString download = qEnvironmentVariable("SAGRES_MIRLAN_URL");
    if (!download.isEmpty())
        s.repairToolDownloadUrl = download;
    return s;
}

QString collectorIniPath(const HostEnvironment &env)
{
    const QString folder = programFolderPath(env);
    return folder + findFileNoCase(folder, QLatin1String(kCollectorIni));
}

QString storedCollectorPath(const HostEnvironment &env)
{
    return IniFile::read(collectorIniPath(env), QStringLiteral("PATH"), QStringLiteral("FILETESTE2014"));
}

bool saveCollectorPath(const HostEnvironment &env, const QString &path)
{
    const QString file = collectorIniPath(env);
    IniFile ini(file);
    // A file that exists but cannot be read would lose its other keys.
    if (QFileInfo::exists(file) && !ini.loaded())
        return false;
    // Only FILETESTE2014 is overwritten; save() writes the whole file back, including every other
    // key that was loaded.
    ini.setValue(QStringLiteral("PATH"), QStringLiteral("FILETESTE2014"), path);
    return ini.save();
}

QString collectorPath(const HostEnvironment &env)
{
    const QString path = storedCollectorPath(env);
    // A stored path that no longer names a regular file, because it was deleted or is a folder,
    // falls back to the default batch path, which may not exist either.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return path;
    return QLatin1String(kDefaultCollector);
}

QString collectorMissingCaption()
{
    return QStringLiteral("ATENÇÃO");
}

QString collectorMissingMessage(const QString &path)
{
    return QStringLiteral("O arquivo ") + path +
           QStringLiteral(" não foi encontrado! Verifique se o Coletor Audesp (AMBIENTE DE TESTE) foi instalado "
                          "corretamente ou se o caminho do arquivo esta definido corretamente nas configurações "
                          "iniciais!");
}

bool openCollector(const HostEnvironment &env, UserDialogs &dialogs, const Opener &opener)
{
    const QString path = collectorPath(env);
    const QFileInfo file(path);
    // collectorPath can return the default path even when that file is absent, so it is checked
    // again here, and the message names the path that was tried.
    if (!file.isFile()) {
        dialogs.message(collectorMissingCaption(), collectorMissingMessage(path), UserDialogs::Icon::Information);
        return false;
    }
    // A batch file looks for its companions in the working folder.
    const QString previous = QDir::currentPath();
    // The current folder is process-wide, so it is restored right after opener returns; opener's
    // own result is ignored, and true only means the file was handed over.
    QDir::setCurrent(file.absolutePath());
    opener(file.absoluteFilePath());
    QDir::setCurrent(previous);
    return true;
}

QString repairToolPath(const HostEnvironment &env)
{
    const QString folder = programFolderPath(env);
    // The Windows name is always tried first; elsewhere the name without ".exe" is tried second,
    // so "Mirlan.exe" wins when both files exist.
    QStringList names{QLatin1String(kRepairTool)};
#ifndef Q_OS_WIN
    names << QStringLiteral("Mirlan");
#endif
    for (const QString &name : names) {
        const QString path = folder + findFileNoCase(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString repairToolCaption()
{
    return QStringLiteral("Atenção");
}

QString repairToolMissingMessage(const HostEnvironment &env, const Settings &settings)
{
    // Lines are separated by a bare carriage return, not "\r\n"; the message gives the tool's file
    // name, where to download it and the folder to save it in.
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("O arquivo necessário para executar o programa não foi encontrado!") + cr + cr +
           QStringLiteral("Arquivo: ") + QLatin1String(kRepairTool) + cr + cr + QStringLiteral("Faça o download em: ") +
           settings.repairToolDownloadUrl + cr + cr + QStringLiteral("Salve em: ") + programFolderPath(env);
}

QString repairToolErrorMessage()
{
    // Fifteen spaces pad both sides of the last line.
    const QString blanks(15, QLatin1Char(' '));
    return QStringLiteral("Houve Algum Problema Com o ") + QLatin1Char('"') +
           QStringLiteral("Acerta Cadastros Duplicados") + QLatin1Char('"') + QStringLiteral(" !") +
           QStringLiteral("\r\r") + blanks + QStringLiteral("Favor Verificar !!!") + blanks;
}

bool startDetached(const QString &program, const QString &workingFolder)
{
    // The empty argument list means the program runs as given, with no shell parsing its path.
    return QProcess::startDetached(program, QStringList(), workingFolder);
}

bool startRepairTool(const HostEnvironment &env, UserDialogs &dialogs, const Settings &settings, const Starter &starter)
{
    const QString path = repairToolPath(env);
    if (path.isEmpty()) {
        dialogs.message(repairToolCaption(), repairToolMissingMessage(env, settings), UserDialogs::Icon::Information);
        return false;
    }
    // The tool runs with its own folder as working folder; a failed start gets a different message
    // from a missing file.
    if (!starter(path, QFileInfo(path).absolutePath())) {
        dialogs.message(repairToolCaption(), repairToolErrorMessage(), UserDialogs::Icon::Information);
        return false;
    }
    return true;
}

} // namespace ExternalPrograms
