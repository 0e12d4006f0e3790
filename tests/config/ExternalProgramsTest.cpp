/*
 * Checks how the paths of two outside programs are found and how they are started. The collector's
 * path is read from TCEPI2014.INI in the program folder, and a built-in default is used when that
 * path names no file. Opening and starting go through callbacks that the tests pass in, so nothing
 * is really launched. ScriptedDialogs records every message the user would see. That is what lets
 * the tests check both the path tried and the exact wording.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "config/ExternalPrograms.h"
#include "config/IniFile.h"

using namespace ExternalPrograms;

namespace {

// Creates the parent folders first and then an empty file. A failed open fails the test, and the
// ASSERT returns only from this helper.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Stores the collector path under FILETESTE2014 in section PATH of TCEPI2014.INI in the given
// folder. A failed save fails the test.
void writeCollectorIni(const QString &folder, const QString &value)
{
    IniFile ini(folder + "/TCEPI2014.INI");
    ini.setValue("PATH", "FILETESTE2014", value);
    ASSERT_TRUE(ini.save());
}

} // namespace

// The same environment is checked four times. With no INI the default is used. An INI naming an
// existing file gives that file. A missing file, or a folder, falls back to the default again.
TEST(Collector, PathComesFromTheIniOnlyWhenItNamesAFile)
{
    TestDir dir;
    HostEnvironment env = HostEnvironment::withProgramFolder(dir.file("prog"));
    QDir().mkpath(env.programFolder);
    const QString installed = dir.file("Validador/ValidadorSagres.bat");
    touch(installed);

    EXPECT_EQ(collectorPath(env), "C:\\ValidadorSagres2014\\ValidadorSagres.bat"); // no INI
    writeCollectorIni(env.programFolder, installed);
    EXPECT_EQ(collectorPath(env), installed);
    writeCollectorIni(env.programFolder, dir.file("Validador/gone.bat"));
    EXPECT_EQ(collectorPath(env), "C:\\ValidadorSagres2014\\ValidadorSagres.bat");
    writeCollectorIni(env.programFolder, dir.file("Validador"));
    EXPECT_EQ(collectorPath(env), "C:\\ValidadorSagres2014\\ValidadorSagres.bat"); // a folder is no file
}

// The opener records the file it got and the working folder at the moment it ran. It returns true,
// so openCollector should succeed without any message.
TEST(Collector, OpensInItsOwnFolderAndRestoresTheWorkingFolder)
{
    TestDir dir;
    HostEnvironment env = HostEnvironment::withProgramFolder(dir.file("prog"));
    QDir().mkpath(env.programFolder);
    const QString installed = dir.file("Validador/ValidadorSagres.bat");
    touch(installed);
    writeCollectorIni(env.programFolder, installed);

    const QString before = QDir::currentPath();
    ScriptedDialogs dialogs;
    QStringList opened;
    QString cwdDuringOpen;
    EXPECT_TRUE(openCollector(env, dialogs, [&](const QString &file) {
        opened << file;
        cwdDuringOpen = QDir::currentPath();
        return true;
    }));
    EXPECT_EQ(opened, QStringList{QFileInfo(installed).absoluteFilePath()});
    // Canonical paths are compared so that different spellings of the same temporary folder still
    // match.
    EXPECT_EQ(QDir(cwdDuringOpen).canonicalPath(), QDir(dir.file("Validador")).canonicalPath());
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// The INI names a missing file, so the path tried is the default. The message names that default,
// not the INI's value, and the opener is never reached.
TEST(Collector, MissingFileNamesThePathTried)
{
    TestDir dir;
    HostEnvironment env = HostEnvironment::withProgramFolder(dir.file("prog"));
    QDir().mkpath(env.programFolder);
    writeCollectorIni(env.programFolder, dir.file("gone.bat"));
    ScriptedDialogs dialogs;
    bool called = false;
    EXPECT_FALSE(openCollector(env, dialogs, [&](const QString &) { return called = true; }));
    EXPECT_FALSE(called);
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].caption, "ATENÇÃO");
    EXPECT_EQ(dialogs.calls[0].icon, UserDialogs::Icon::Information);
    EXPECT_EQ(dialogs.calls[0].text,
              "O arquivo C:\\ValidadorSagres2014\\ValidadorSagres.bat não foi encontrado! Verifique se o Coletor "
              "Audesp (AMBIENTE DE TESTE) foi instalado corretamente ou se o caminho do arquivo esta definido "
              "corretamente nas configurações iniciais!");
}

// Three runs share one recording starter. With no program in the folder, the message names the
// download location and the folder to save into, and nothing starts. Once the file exists, it
// starts with the program folder as its working folder. When the starter fails, a fixed message is
// shown.
TEST(RepairTool, StartsFromTheProgramFolderOrSaysWhy)
{
    TestDir dir;
    HostEnvironment env = HostEnvironment::withProgramFolder(dir.file("prog"));
    QDir().mkpath(env.programFolder);
    Settings settings = Settings::defaults();
    settings.repairToolDownloadUrl = "https://example.org/Mirlan.exe";

    struct Started {
        QString program, folder;
    };
    QList<Started> started;
    bool starts = true;
    // The starter returns `starts`, captured by reference, so setting it false later makes the
    // third run fail.
    const Starter starter = [&](const QString &program, const QString &folder) {
        started << Started{program, folder};
        return starts;
    };

    ScriptedDialogs missing;
    EXPECT_FALSE(startRepairTool(env, missing, settings, starter));
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(missing.calls.size(), 1);
    EXPECT_EQ(missing.calls[0].caption, "Atenção");
    EXPECT_TRUE(missing.calls[0].text.contains("Mirlan.exe"));
    EXPECT_TRUE(missing.calls[0].text.contains("https://example.org/Mirlan.exe"));
    EXPECT_TRUE(missing.calls[0].text.endsWith("Salve em: " + programFolderPath(env)));

    touch(env.programFolder + "/Mirlan.exe");
    ScriptedDialogs ok;
    EXPECT_TRUE(startRepairTool(env, ok, settings, starter));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(QFileInfo(started[0].program).fileName(), "Mirlan.exe");
    EXPECT_EQ(QDir(started[0].folder).canonicalPath(), QDir(env.programFolder).canonicalPath());
    EXPECT_TRUE(ok.calls.isEmpty());

    starts = false;
    ScriptedDialogs failing;
    EXPECT_FALSE(startRepairTool(env, failing, settings, starter));
    ASSERT_EQ(failing.calls.size(), 1);
    EXPECT_EQ(failing.calls[0].caption, "Atenção");
    EXPECT_EQ(failing.calls[0].text, "Houve Algum Problema Com o \"Acerta Cadastros Duplicados\" !\r\r"
                                     "               Favor Verificar !!!               ");
}

// Goes through the real startDetached rather than a callback. A path that does not exist must give
// false.
TEST(RepairTool, ARealStartOfAMissingProgramFails)
{
    EXPECT_FALSE(startDetached("/nonexistent/Mirlan.exe", QDir::tempPath()));
}
