/*
 * Tests how INI files are located and written. Names are matched on disk without regard to case.
 * The per-user folder is built from AppData. iniFilePath chooses between the program folder and a
 * per-user copy, which it makes only in terminal-server mode and never overwrites. Every fallback
 * ends in the program folder. A last test checks which encoding IniFile::save uses for a value.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "ConfigFiles.h"
#include "TestSupport.h"
#include "config/HostEnvironment.h"
#include "config/IniFile.h"

namespace {

// SetUp creates only the program folder, never the AppData folder. `program` and `perUser` hold
// the exact strings, with trailing separators, that iniFilePath is expected to return.
struct PastaIni : ::testing::Test {
    TestDir dir;
    HostEnvironment env;
    QString program;
    QString perUser;

    void SetUp() override
    {
        QDir().mkpath(dir.file("prog"));
        env.programFolder = dir.file("prog");
        env.appData = dir.file("roaming");
        program = env.programFolder + QStringLiteral("/");
        perUser = env.appData + QStringLiteral("/Norvane/ZELT_8/");
    }
};

} // namespace

// A name matching a file while ignoring case returns the spelling on disk. Otherwise the name
// comes back as asked, also when the folder does not exist.
TEST(FindFileNoCase, ReturnsExistingSpelling)
{
    TestDir dir;
    writeText(dir.file("zelt.ini"), "[ZELT]\n");
    writeText(dir.file("TCEPI2014.INI"), "[PATH]\n");
    const QString folder = dir.path() + QStringLiteral("/");
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"ZELT.INI", "zelt.ini"},
        {"zelt.ini", "zelt.ini"},
        {"Zelt.Ini", "zelt.ini"},
        {"tcepi2014.ini", "TCEPI2014.INI"},
        {"TCERRPARAM.ini", "TCERRPARAM.ini"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findFileNoCase(folder, QString::fromLatin1(c.name)), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(findFileNoCase(dir.file("missing/"), QStringLiteral("ZELT.INI")), QStringLiteral("ZELT.INI"));
}

// Mixed separators give forward slashes, as the third case shows. Empty or whitespace-only AppData
// gives an empty string.
TEST(PerUserIniFolder, SeparatorFollowsAppData)
{
    const struct {
        const char *appData;
        const char *expected;
    } cases[] = {
        {R"(C:\Users\ana\AppData\Roaming)", R"(C:\Users\ana\AppData\Roaming\Norvane\ZELT_8\)"},
        {"/home/ana/.config", "/home/ana/.config/Norvane/ZELT_8/"},
        {R"(C:/Users\ana)", R"(C:/Users\ana/Norvane/ZELT_8/)"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.appData);
        EXPECT_EQ(perUserIniFolder(QString::fromLatin1(c.appData)), QString::fromLatin1(c.expected));
    }
}

// The per-user folder is chosen only when TERMINAL_SERVICES in [ZELT] is exactly S after trimming.
// Section and key match without regard to case, so a lowercase s, SIM, another section or a
// garbled file all mean the program folder. The folder exists afterwards only in the terminal
// case.
TEST_F(PastaIni, ProgramFolderUnlessTerminalServer)
{
    const struct {
        const char *label;
        const char *ini; // nullptr: no ZELT.INI at all
        bool terminal;
    } cases[] = {
        {"no file", nullptr, false},
        {"no key", "[ZELT]\nAno=2014\n", false},
        {"N", "[ZELT]\nTERMINAL_SERVICES=N\n", false},
        {"lower s", "[ZELT]\nTERMINAL_SERVICES=s\n", false},
        {"SIM", "[ZELT]\nTERMINAL_SERVICES=SIM\n", false},
        {"other section", "[OUTRA]\nTERMINAL_SERVICES=S\n", false},
        {"garbled", "\xff\xfe[ZELT\n=S\nTERMINAL_SERVICES\n\x01\x02", false},
        {"S", "[ZELT]\nTERMINAL_SERVICES=S\n", true},
        {"S with spaces", "[zelt]\nterminal_services=   S   \n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with no per-user folder and no ZELT.INI, so nothing carries over from
        // the previous case.
        QDir(env.appData).removeRecursively();
        QFile::remove(program + QStringLiteral("ZELT.INI"));
        if (c.ini)
            writeText(program + QStringLiteral("ZELT.INI"), c.ini);
        EXPECT_EQ(iniFilePath(env, QStringLiteral("ZELT.INI"), false), c.terminal ? perUser : program);
        EXPECT_EQ(QFileInfo::exists(perUser), c.terminal);
    }
}

// A program folder that already ends in a separator must not get a second one.
TEST_F(PastaIni, ProgramFolderGetsTrailingSeparator)
{
    env.programFolder = program;
    EXPECT_EQ(iniFilePath(env, QStringLiteral("ZELT.INI"), false), program);
}

TEST_F(PastaIni, TerminalServerCopiesOnFirstUse)
{
    const QByteArray ini = "[ZELT]\nTERMINAL_SERVICES=S\nAno=2014\n";
    writeText(program + QStringLiteral("zelt.ini"), ini);

    EXPECT_EQ(iniFilePath(env, QStringLiteral("ZELT.INI"), false), perUser);
    // The copy keeps the host's lowercase spelling, so it is looked up without regard to case, and
    // zeltIniPath returns that spelling.
    EXPECT_EQ(readText(perUser + findFileNoCase(perUser, QStringLiteral("ZELT.INI"))), ini);
    EXPECT_EQ(zeltIniPath(env), perUser + QStringLiteral("zelt.ini"));
}

// The per-user copy has a different Ano than the program folder's file. It must survive two calls
// unchanged.
TEST_F(PastaIni, ExistingCopyIsNeverRefreshed)
{
    writeText(program + QStringLiteral("ZELT.INI"), "[ZELT]\nTERMINAL_SERVICES=S\nAno=2015\n");
    QDir().mkpath(perUser);
    const QByteArray mine = "[ZELT]\nAno=2014\n";
    writeText(perUser + QStringLiteral("ZELT.INI"), mine);

    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(iniFilePath(env, QStringLiteral("ZELT.INI"), false), perUser);
    EXPECT_EQ(readText(perUser + QStringLiteral("ZELT.INI")), mine);

    // Forcing a copy over an existing one fails, and a failed copy means the program's folder.
    EXPECT_EQ(iniFilePath(env, QStringLiteral("ZELT.INI"), true), program);
    EXPECT_EQ(readText(perUser + QStringLiteral("ZELT.INI")), mine);
}

TEST_F(PastaIni, ProgramFolderWhenCopyImpossible)
{
    writeText(program + QStringLiteral("ZELT.INI"), "[ZELT]\nTERMINAL_SERVICES=S\n");

    // APPDATA names a file: the per-user folder cannot be created.
    writeText(dir.file("roaming"), "not a folder");
    EXPECT_EQ(iniFilePath(env, QStringLiteral("ZELT.INI"), false), program);

    // Whitespace-only AppData gives no per-user folder, so the program folder is used.
    env.appData = QStringLiteral("  ");
    EXPECT_EQ(iniFilePath(env, QStringLiteral("ZELT.INI"), false), program);

    // Nothing to copy: the file asked for is not in the program's folder.
    env.appData = dir.file("roaming2");
    EXPECT_EQ(iniFilePath(env, QStringLiteral("OUTRO.INI"), false), program);
}

// A value reads back as it was saved: in the Windows code page while it fits,
// in UTF-8 when it has characters the code page lacks (never as "?").
TEST(IniFileSave, AFolderOutsideTheCodePageReadsBackWhole)
{
    TestDir dir;
    struct Case {
        QString folder;
        QByteArray bytes; // as the file holds them
    };
    // The first folder fits the code page, so it is stored as single bytes. The Greek and Japanese
    // characters in the second force UTF-8.
    const QList<Case> cases = {
        {QString::fromUtf8("/dados/São João/"), QByteArray("/dados/S\xe3o Jo\xe3o/")},
        {QString::fromUtf8("/dados/Ελλάδα/日本/São/"), QString::fromUtf8("/dados/Ελλάδα/日本/São/").toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString path = dir.file("TCERRPARAM.ini");
        {
            IniFile ini(path);
            ini.setValue("PCERR", "XML_CAMINHO", c.folder);
            QString error;
            ASSERT_TRUE(ini.save(&error)) << error.toStdString();
        }
        EXPECT_EQ(IniFile::read(path, "PCERR", "XML_CAMINHO"), c.folder);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Checks the raw bytes as well, since a round trip alone would not show which encoding was
        // written.
        EXPECT_TRUE(f.readAll().contains(c.bytes));
    }
}
