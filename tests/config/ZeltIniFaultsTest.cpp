#include <QDir>

#include <gtest/gtest.h>

#include "ConfigFiles.h"
#include "TestSupport.h"
#include "config/ZeltIniFaults.h"

// The database paths and keys each fault of the INI points at, for the host
// database ("B") and the PCASP one ("TB"), on this computer and through a
// server. The faults of the file as a whole are covered with a real database
// by the data module's tests.
TEST(ZeltIniFaults, KeyAndCauseOfEachLayout)
{
    TestDir dir;
    const QString base = dir.file("base") + "/";
    QDir().mkpath(base + "ARQ2014");
    QDir().mkpath(dir.file("prog"));
    HostEnvironment env;
    env.programFolder = dir.file("prog");
    env.appData.clear();
    struct Case {
        const char *name;
        QByteArray ini;
        const char *code;
        QString database;
        QString key;
        QString cause;
    };
    const QByteArray local = "[ZELT]\nAno=2014\nCaminho_Base_Dados=" + base.toUtf8() + "\n";
    const QByteArray server = "[ZELT]\nAno=2014\nServidor=srv\nSO_Servidor=LINUX\nCaminho_Base_Dados=/dados/\n";
    const QList<Case> cases = {
        {"host file absent here", local, "B", base + "ARQ2014/ZELT2014.FDB",
         "[ZELT] Caminho_Base_Dados e [ZELT] Ano", "a pasta " + base + "ARQ2014 não tem o arquivo ZELT2014.FDB"},
        {"year with a letter", "[ZELT]\nAno=20x4\n", "B", "ARQ20x4/ZELT20x4.FDB", "[ZELT] Ano",
         "o ano deve ter quatro dígitos, não \"20x4\""},
        {"host through a server: nothing to look at", server, "B", "srv:/dados/ARQ2014/ZELT2014.FDB",
         "[ZELT] Servidor e [ZELT] Caminho_Base_Dados", ""},
        {"server without its folder", "[ZELT]\nAno=2014\nServidor=srv\nCaminho_Base_Dados=\n", "B",
         "srv:ARQ2014\\ZELT2014.FDB", "[ZELT] Caminho_Base_Dados", "a chave está vazia"},
        {"tables folder absent here", local, "TB", base + "TABDEF/TCE_PCASP.FDB", "[ZELT] Caminho_Base_Dados",
         "a pasta " + base + "TABDEF não existe"},
        {"tables through their own server", server + "ServidorTABDEF=tab\nCaminho_Base_Dados_TABDEF=/tabelas/\n", "TB",
         "tab:/tabelas/TABDEF/TCE_PCASP.FDB", "[ZELT] ServidorTABDEF e [ZELT] Caminho_Base_Dados_TABDEF", ""},
        {"tables through the database server", server, "TB", "srv:/dados/TABDEF/TCE_PCASP.FDB",
         "[ZELT] Servidor e [ZELT] Caminho_Base_Dados", ""},
        // The year does not name the tables folder: its fault is not the PCASP database's.
        {"tables with a bad year", "[ZELT]\nAno=x\nCaminho_Base_Dados=" + base.toUtf8() + "\n", "TB",
         base + "TABDEF/TCE_PCASP.FDB", "[ZELT] Caminho_Base_Dados", "a pasta " + base + "TABDEF não existe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeText(env.programFolder + "/ZELT.INI", c.ini);
        const ZeltIniFault f = explainMissingDatabase(env, c.code, c.database);
        EXPECT_EQ(f.iniPath, env.programFolder + "/ZELT.INI");
        EXPECT_EQ(f.key, c.key);
        EXPECT_EQ(f.cause, c.cause);
    }
}

// On a terminal server the INI read is the user's copy: that is the one named.
TEST(ZeltIniFaults, NamesTheUsersCopyOnATerminalServer)
{
    TestDir dir;
    HostEnvironment env;
    env.programFolder = dir.file("prog");
    env.appData = dir.file("roaming");
    QDir().mkpath(env.programFolder);
    writeText(env.programFolder + "/ZELT.INI", "[ZELT]\nTERMINAL_SERVICES=S\nAno=2014\n");
    const QString copy = env.appData + "/Norvane/ZELT_8/ZELT.INI";
    QDir().mkpath(env.appData + "/Norvane/ZELT_8");
    writeText(copy, "[ZELT]\nAno=14\n");
    const ZeltIniFault f = explainMissingDatabase(env, "B", "ARQ14/ZELT14.FDB");
    EXPECT_EQ(f.iniPath, copy);
    EXPECT_EQ(f.key, "[ZELT] Ano");
    EXPECT_EQ(f.cause, "o ano deve ter quatro dígitos, não \"14\"");
}
