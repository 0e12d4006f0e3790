#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "ConfigFiles.h"
#include "TestSupport.h"
#include "config/PathResolver.h"

namespace {

const char *const WinServer = R"([ZELT]
Servidor=srv
Caminho_Base_Dados=C:\ZELT_8\CIDADE\
Diretorio_Servidor=Z:\ZELT_8\CIDADE\
Ano=2014
)";

const char *const LinuxServer = R"([ZELT]
Servidor=srv
SO_Servidor=LINUX
Caminho_Base_Dados=/opt/zelt/ZELT_8/CIDADE/
Diretorio_Servidor=Z:\ZELT_8\CIDADE\
Ano=2014
)";

const char *const LowerLinuxServer = R"([ZELT]
Servidor=srv
SO_Servidor=linux
Caminho_Base_Dados=/opt/zelt/ZELT_8/CIDADE/
Diretorio_Servidor=Z:\ZELT_8\CIDADE\
Ano=2014
)";

const char *const OwnTables = R"([zelt]
servidor=srv
servidortabdef=tabsrv
caminho_base_dados=C:\ZELT_8\CIDADE\
CAMINHO_BASE_DADOS_TABDEF=D:\TABELAS\
Diretorio_Servidor=Z:\ZELT_8\CIDADE\
Diretorio_Servidor_TABDEF=Y:\Zelt_8\COMUM\
ano=2014
)";

const char *const OwnTablesNoSeparator = R"([ZELT]
Servidor=srv
Caminho_Base_Dados=c:\zelt_8\cidade\
Caminho_Base_Dados_TABDEF=D:\TABELAS
Diretorio_Servidor=Z:\ZELT_8\CIDADE\
Diretorio_Servidor_TABDEF=Y:\TABELAS
Ano=2014
)";

const char *const BlankTablesFolder = "[ZELT]\nServidor=srv\nCaminho_Base_Dados=C:\\zelt_8\\CIDADE\\\n"
                                      "Diretorio_Servidor=Z:\\ZELT_8\\CIDADE\\\n"
                                      "Diretorio_Servidor_TABDEF=    \nAno=2014\n";

const char *const Local = R"([ZELT]
SO_Servidor=LINUX
Caminho_Base_Dados=C:\ZELT_8\CIDADE\
Ano=2014
)";

const char *const LocalNoZelt8 = R"([ZELT]
Caminho_Base_Dados=C:\DADOS
Ano=2014
)";

const char *const LocalLinux = R"([ZELT]
Caminho_Base_Dados=/home/ana/ZELT_8/CIDADE/
Ano=2014
)";

const char *const ServerLinuxClient = R"([ZELT]
Servidor=srv
Caminho_Base_Dados=C:\ZELT_8\CIDADE\
Diretorio_Servidor=/mnt/zelt/ZELT_8/CIDADE/
Ano=2014
)";

struct Case {
    const char *ini;
    const char *separator;
    const char *code;
    const char *expected;
};

const Case resolverCases[] = {
    // Windows server, Windows client.
    {WinServer, "\\", "D", R"(Z:\ZELT_8\CIDADE\ARQ2014\)"},
    {WinServer, "\\", "B", R"(srv:C:\ZELT_8\CIDADE\ARQ2014\)"},
    {WinServer, "\\", "TD", R"(Z:\ZELT_8\TABDEF\)"},
    {WinServer, "\\", "TB", R"(srv:C:\ZELT_8\TABDEF\)"},
    {WinServer, "\\", "td", R"(Z:\ZELT_8\TABDEF\)"},
    {WinServer, "\\", "tb", R"(srv:C:\ZELT_8\TABDEF\)"},
    {WinServer, "\\", "DA", R"(Z:\ZELT_8\CIDADE\ARQ2013\)"},
    {WinServer, "\\", "DA3", R"(Z:\ZELT_8\CIDADE\ARQ2011\)"},
    {WinServer, "\\", "da12", R"(Z:\ZELT_8\CIDADE\ARQ2002\)"},
    {WinServer, "\\", "BA", R"(srv:C:\ZELT_8\CIDADE\ARQ2013\)"},
    {WinServer, "\\", "BA2", R"(srv:C:\ZELT_8\CIDADE\ARQ2012\)"},
    {WinServer, "\\", "B2A", R"(srv:C:\ZELT_8\CIDADE\ARQ2012\)"},
    {WinServer, "\\", "B3A", R"(srv:C:\ZELT_8\CIDADE\ARQ2011\)"},
    {WinServer, "\\", "B4A", R"(srv:C:\ZELT_8\CIDADE\ARQ2010\)"},
    {WinServer, "\\", "B4AX", R"(srv:C:\ZELT_8\CIDADE\ARQ2010\)"},
    {WinServer, "\\", "BK", R"(C:\ZELT_8\CIDADE\ARQ2014\)"},
    {WinServer, "\\", "BKA", R"(C:\ZELT_8\CIDADE\ARQ2013\)"},
    {WinServer, "\\", "BKT", R"(C:\ZELT_8\CIDADE\ARQ2014\TEMP\)"},
    {WinServer, "\\", "AP", R"(Z:\ZELT_8\CIDADE\)"},
    {WinServer, "\\", "EXE", R"(Z:\ZELT_8\)"},
    {WinServer, "\\", "XYZ", ""},
    {WinServer, "\\", "DAX", ""},
    {WinServer, "\\", "", ""},
    // Linux server: "/" on every server-side result, client side unchanged.
    {LinuxServer, "\\", "B", "srv:/opt/zelt/ZELT_8/CIDADE/ARQ2014/"},
    {LinuxServer, "\\", "BA", "srv:/opt/zelt/ZELT_8/CIDADE/ARQ2013/"},
    {LinuxServer, "\\", "BA2", "srv:/opt/zelt/ZELT_8/CIDADE/ARQ2012/"},
    {LinuxServer, "\\", "B3A", "srv:/opt/zelt/ZELT_8/CIDADE/ARQ2011/"},
    {LinuxServer, "\\", "TB", "srv:/opt/zelt/ZELT_8/TABDEF/"},
    {LinuxServer, "\\", "BK", "/opt/zelt/ZELT_8/CIDADE/ARQ2014/"},
    {LinuxServer, "\\", "BKA", "/opt/zelt/ZELT_8/CIDADE/ARQ2013/"},
    {LinuxServer, "\\", "BKT", "/opt/zelt/ZELT_8/CIDADE/ARQ2014/TEMP/"},
    {LinuxServer, "\\", "D", R"(Z:\ZELT_8\CIDADE\ARQ2014\)"},
    {LinuxServer, "\\", "TD", R"(Z:\ZELT_8\TABDEF\)"},
    {LinuxServer, "\\", "EXE", R"(Z:\ZELT_8\)"},
    // "linux" is not "LINUX".
    {LowerLinuxServer, "\\", "B", R"(srv:/opt/zelt/ZELT_8/CIDADE/ARQ2014\)"},
    {LowerLinuxServer, "\\", "TB", R"(srv:/opt/zelt/ZELT_8\TABDEF\)"},
    {LowerLinuxServer, "\\", "BKT", R"(/opt/zelt/ZELT_8/CIDADE/ARQ2014\TEMP\)"},
    // Tables folder keys of their own; names matched without regard to case.
    {OwnTables, "\\", "TB", R"(tabsrv:D:\TABELAS\TABDEF\)"},
    {OwnTables, "\\", "TD", R"(Y:\ZELT_8\TABDEF\)"},
    {OwnTables, "\\", "B", R"(srv:C:\ZELT_8\CIDADE\ARQ2014\)"},
    {OwnTablesNoSeparator, "\\", "TB", R"(srv:D:\TABELAS\TABDEF\)"},
    {OwnTablesNoSeparator, "\\", "TD", R"(Y:\TABELAS\TABDEF\)"},
    // Empty Caminho_Base_Dados_TABDEF: cut after ZELT_8, written back in upper case;
    // spaces-only Diretorio_Servidor_TABDEF counts as empty.
    {BlankTablesFolder, "\\", "TB", R"(srv:C:\ZELT_8\TABDEF\)"},
    {BlankTablesFolder, "\\", "TD", R"(Z:\ZELT_8\TABDEF\)"},
    // Local mode: client separator everywhere, whatever SO_Servidor says.
    {Local, "\\", "B", R"(C:\ZELT_8\CIDADE\ARQ2014\)"},
    {Local, "\\", "D", R"(C:\ZELT_8\CIDADE\ARQ2014\)"},
    {Local, "\\", "BK", R"(C:\ZELT_8\CIDADE\ARQ2014\)"},
    {Local, "\\", "BA", R"(C:\ZELT_8\CIDADE\ARQ2013\)"},
    {Local, "\\", "BA4", R"(C:\ZELT_8\CIDADE\ARQ2010\)"},
    {Local, "\\", "DA", R"(C:\ZELT_8\CIDADE\ARQ2013\)"},
    {Local, "\\", "DA3", R"(C:\ZELT_8\CIDADE\ARQ2011\)"},
    {Local, "\\", "B2A", R"(C:\ZELT_8\CIDADE\ARQ2012\)"},
    {Local, "\\", "B3A", R"(C:\ZELT_8\CIDADE\ARQ2011\)"},
    {Local, "\\", "B4A", R"(C:\ZELT_8\CIDADE\ARQ2010\)"},
    {Local, "\\", "AP", R"(C:\ZELT_8\CIDADE\)"},
    {Local, "\\", "EXE", R"(C:\ZELT_8\)"},
    {Local, "\\", "TD", R"(C:\ZELT_8\TABDEF\)"},
    {Local, "\\", "TB", R"(C:\ZELT_8\TABDEF\)"},
    {Local, "\\", "BKA", R"(C:\ZELT_8\TABDEF\)"},
    {Local, "\\", "XYZ", R"(C:\ZELT_8\TABDEF\)"},
    {LocalNoZelt8, "\\", "TD", R"(C:\DADOS\TABDEF\)"},
    {LocalNoZelt8, "\\", "EXE", R"(C:\DADOS\)"},
    // Client paths on Linux.
    {LocalLinux, "/", "D", "/home/ana/ZELT_8/CIDADE/ARQ2014/"},
    {LocalLinux, "/", "B", "/home/ana/ZELT_8/CIDADE/ARQ2014/"},
    {LocalLinux, "/", "DA", "/home/ana/ZELT_8/CIDADE/ARQ2013/"},
    {LocalLinux, "/", "TD", "/home/ana/ZELT_8/TABDEF/"},
    {LocalLinux, "/", "TB", "/home/ana/ZELT_8/TABDEF/"},
    {LocalLinux, "/", "EXE", "/home/ana/ZELT_8/"},
    {ServerLinuxClient, "/", "D", "/mnt/zelt/ZELT_8/CIDADE/ARQ2014/"},
    {ServerLinuxClient, "/", "DA2", "/mnt/zelt/ZELT_8/CIDADE/ARQ2012/"},
    {ServerLinuxClient, "/", "TD", "/mnt/zelt/ZELT_8/TABDEF/"},
    {ServerLinuxClient, "/", "EXE", "/mnt/zelt/ZELT_8/"},
    {ServerLinuxClient, "/", "AP", "/mnt/zelt/ZELT_8/CIDADE/"},
    {ServerLinuxClient, "/", "B", R"(srv:C:\ZELT_8\CIDADE\ARQ2014\)"},
    {ServerLinuxClient, "/", "TB", R"(srv:C:\ZELT_8\TABDEF\)"},
};

struct Resolver : ::testing::Test {
    TestDir dir;
    HostEnvironment env;

    void SetUp() override
    {
        env.programFolder = dir.path();
        env.appData = dir.file("roaming");
        env.clientSeparator = QStringLiteral("/");
    }
    QString iniPath() const { return dir.file("zelt.ini"); }
    PathResult resolve(const QString &code) const { return resolvePath(env, code); }
};

} // namespace

TEST_F(Resolver, CodeTable)
{
    for (const Case &c : resolverCases) {
        SCOPED_TRACE(std::string(c.code) + " with separator " + c.separator + " in\n" + c.ini);
        writeText(iniPath(), c.ini);
        env.clientSeparator = QString::fromLatin1(c.separator);
        const PathResult r = resolve(QString::fromLatin1(c.code));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.path, QString::fromLatin1(c.expected));
    }
}

TEST_F(Resolver, ReadsTheIniAfreshOnEveryCall)
{
    writeText(iniPath(), LocalLinux);
    EXPECT_EQ(resolve("D").path, "/home/ana/ZELT_8/CIDADE/ARQ2014/");
    writeText(iniPath(), QByteArray(LocalLinux).replace("Ano=2014", "Ano=2015"));
    EXPECT_EQ(resolve("D").path, "/home/ana/ZELT_8/CIDADE/ARQ2015/");
}

TEST_F(Resolver, MissingOrGarbledIniGivesDefaults)
{
    const struct {
        const char *label;
        const char *ini;
    } files[] = {{"missing", nullptr}, {"garbled", "\x01\xff=[[\nno section here\n==\n"}, {"other", "[X]\nAno=1\n"}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.label);
        QFile::remove(iniPath());
        if (f.ini)
            writeText(iniPath(), f.ini);
        EXPECT_EQ(resolve("D").path, "ARQ/");
        EXPECT_EQ(resolve("TD").path, "/TABDEF/");
        EXPECT_EQ(resolve("AP").path, "");
    }
}

TEST_F(Resolver, UsesThePerUserCopyOnTerminalServers)
{
    writeText(iniPath(), "[ZELT]\nTERMINAL_SERVICES=S\nCaminho_Base_Dados=/dados/\nAno=2014\n");
    const QString perUser = perUserIniFolder(env.appData);
    QDir().mkpath(perUser);
    writeText(perUser + "ZELT.INI", "[ZELT]\nCaminho_Base_Dados=/dados/\nAno=2020\n");
    EXPECT_EQ(resolve("D").path, "/dados/ARQ2020/");
}

TEST_F(Resolver, NonNumericYearFailsWhereArithmeticIsNeeded)
{
    const QByteArray server = QByteArray(WinServer).replace("Ano=2014", "Ano=abc");
    const QByteArray local = QByteArray(Local).replace("Ano=2014", "Ano=abc");
    const struct {
        const QByteArray *ini;
        const char *code;
    } failing[] = {{&server, "DA"}, {&server, "BA3"}, {&server, "B2A"}, {&server, "BKA"},
                   {&local, "DA"},  {&local, "BA"},   {&local, "B4A"}};
    env.clientSeparator = QStringLiteral("\\");
    for (const auto &c : failing) {
        SCOPED_TRACE(c.code);
        writeText(iniPath(), *c.ini);
        const PathResult r = resolve(c.code);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, QStringLiteral("'abc' não é um valor inteiro válido"));
        EXPECT_EQ(r.path, "");
    }
    writeText(iniPath(), server);
    EXPECT_EQ(resolve("D").path, R"(Z:\ZELT_8\CIDADE\ARQabc\)");
}

namespace {

struct EnsureCase {
    bool server;
    const char *code;
    const char *expected;  // "@" stands for the base folder
    const char *created;   // under the base folder
};

const EnsureCase ensureCases[] = {
    {true, "BKAD", "@ARQ2014/BCK/", "ARQ2014/BCK"},
    {true, "BKAB", R"(C:\ZELT_8\CIDADE\ARQ2014\BCK\)", "ARQ2014/BCK"},
    {true, "TPD", "@ARQ2014/TEMP/", "ARQ2014/TEMP"},
    {true, "TPB", R"(C:\ZELT_8\CIDADE\ARQ2014\TEMP\)", "ARQ2014/TEMP"},
    {true, "DE", "@ARQ2014/EXPORTA/", "ARQ2014/EXPORTA"},
    {true, "DI", "@ARQ2014/IMPORTA/", "ARQ2014/IMPORTA"},
    {true, "RTM", "@RTM/", "RTM"},
    {false, "BKAD", "@ARQ2014/BCK/", "ARQ2014/BCK"},
    {false, "BKAB", "@ARQ2014/BCK/", "ARQ2014/BCK"},
    {false, "TPD", "@ARQ2014/TEMP/", "ARQ2014/TEMP"},
    {false, "TPB", "@ARQ2014/TEMP/", "ARQ2014/TEMP"},
    {false, "DE", "@ARQ2014/EXPORTA/", "ARQ2014/EXPORTA"},
    {false, "DI", "@ARQ2014/IMPORTA/", "ARQ2014/IMPORTA"},
    {false, "rtm", "@RTM/", "RTM"},
};

QByteArray iniFor(bool server, const QString &base)
{
    const QByteArray b = base.toUtf8();
    if (server)
        return "[ZELT]\nServidor=srv\nCaminho_Base_Dados=C:\\ZELT_8\\CIDADE\\\nDiretorio_Servidor=" + b
            + "\nAno=2014\n";
    return "[ZELT]\nCaminho_Base_Dados=" + b + "\nAno=2014\n";
}

} // namespace

TEST_F(Resolver, EnsuresFolders)
{
    for (const EnsureCase &c : ensureCases) {
        SCOPED_TRACE(std::string(c.code) + (c.server ? " server" : " local"));
        TestDir data;
        const QString base = data.path() + "/ZELT_8/CIDADE/";
        ASSERT_TRUE(QDir().mkpath(base + "ARQ2014"));
        writeText(iniPath(), iniFor(c.server, base));
        const QString expected = QString::fromLatin1(c.expected).replace("@", base);
        for (int call = 0; call < 2; ++call) {
            const PathResult r = resolve(c.code);
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_EQ(r.path, expected);
            EXPECT_TRUE(QFileInfo(base + c.created).isDir());
        }
    }
}

TEST_F(Resolver, FolderCreationFailure)
{
    const QString message = QStringLiteral("Não é possível criar o diretório: ");
    for (bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "local");
        TestDir data;
        const QString base = data.path() + "/ZELT_8/CIDADE/";
        ASSERT_TRUE(QDir().mkpath(base));
        writeText(iniPath(), iniFor(server, base));

        // One level only: the year's folder is not made on the way.
        PathResult r = resolve("BKAB");
        EXPECT_EQ(r.error, message + base + "ARQ2014/BCK/");
        EXPECT_EQ(r.path, "");
        EXPECT_FALSE(QFileInfo::exists(base + "ARQ2014"));

        // The parent is a file.
        writeText(base + "ARQ2014", "x");
        r = resolve("DE");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, message + base + "ARQ2014/EXPORTA/");

        // A file where the folder itself should be.
        writeText(base + "RTM", "x");
        EXPECT_EQ(resolve("RTM").error, message + base + "RTM/");
    }
}

TEST_F(Resolver, WindowsClientPathsOnLinuxTouchNoDisk)
{
    // A Windows layout resolved here must not leave folders named "Z:\..." behind.
    writeText(iniPath(), WinServer);
    env.clientSeparator = QStringLiteral("\\");
    const PathResult r = resolve("DE");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.path, R"(Z:\ZELT_8\CIDADE\ARQ2014\EXPORTA\)");
    EXPECT_EQ(QDir(QDir::currentPath()).entryList({"Z:*"}), QStringList());
}
