/*
 * Tests HostDatabase on hosts that TestHost builds from a program folder with ZELT.INI and a base
 * folder. On a working host it opens the database, reads the client row, runs commands and
 * queries, and opens and closes the PCASP connection on demand. Other cases break the INI or the
 * files and check each line of the start-failure message. Further cases open through a local
 * Firebird server, pass a lock error through the host's lock check, and save changes through
 * RegisterSetStore. ScriptedDialogs records every dialog shown in calls.
 */
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Connections.h"
#include "data/HostDatabase.h"
#include "relations/RegisterSets.h"

namespace {

// The year goes into MEXER; each test passes the same year that its INI names.
void insertClient(const QString &db, const QString &year)
{
    TestDatabase::exec(db, "INSERT INTO CADCLI (MEXER, CLNT1, ENDERE, CGC, EST) VALUES ('" + year
                               + "', 'PREFEITURA MUNICIPAL DE TESTE', 'RUA A, 1', '01.234.567/0001-89', 'RR');");
}

} // namespace

TEST(HostDatabase, OpensTheHostDatabaseAndReadsTheClientRow)
{
    TestDir dir;
    TestHost host(dir);
    insertClient(host.hostDb, "2014");
    ScriptedDialogs d;
    HostDatabase dm(host.env, d);
    // A successful create() shows no dialog; the recorded texts are printed only to explain a
    // failure.
    ASSERT_TRUE(dm.create()) << d.texts().join("\n").toStdString();
    EXPECT_TRUE(d.calls.isEmpty());
    EXPECT_EQ(dm.exercicio(), "2014");
    EXPECT_EQ(dm.cliente("EST").toString(), "RR");
    EXPECT_EQ(dm.cliente("CLNT1").toString(), "PREFEITURA MUNICIPAL DE TESTE");
    // Both paths go through cleanPath so that separator differences between the built path and
    // TestHost's path do not count.
    EXPECT_EQ(QDir::cleanPath(dm.hostDatabasePath()), QDir::cleanPath(host.hostDb));
    EXPECT_EQ(dm.clientLibrary(), "gds32.DLL");

    EXPECT_TRUE(dm.runCommand("UPDATE CADCLI SET CLNT1 = 'OUTRO NOME'"));
    auto q = dm.runQuery("SELECT CLNT1 FROM CADCLI");
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString(), "OUTRO NOME");
    QString error;
    // A failing command returns false and fills the optional error text.
    EXPECT_FALSE(dm.runCommand("UPDATE NO_SUCH_TABLE SET X = 1", &error));
    EXPECT_FALSE(error.isEmpty());

    // The PCASP connection is opened per query and closed again.
    QString name;
    // openPcasp hands back the connection name; closePcasp removes that connection from Qt's
    // registry, not just closes it.
    ASSERT_TRUE(dm.openPcasp(&name));
    EXPECT_TRUE(QSqlDatabase::database(name, false).isOpen());
    dm.closePcasp();
    EXPECT_FALSE(QSqlDatabase::contains(name));
}

// Every fault of ZELT.INI that leaves the database unfound keeps the message
// the suite's users know as its first line, then names the INI read, the key
// at fault, the database tried and why.
TEST(HostDatabase, StartFailuresNameTheIniTheKeyThePathAndTheCause)
{
    // Writes the INI bytes directly, to make files with missing keys, blank lines or bytes that
    // are not text.
    const auto writeIni = [](const TestHost &h, const QByteArray &bytes) {
        QFile f(h.programFolder + "/ZELT.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    // 4 KiB from a fixed formula, the same bytes every run, holding no [ZELT] section.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    // The expected database path follows what was read: with no base folder key the path has no
    // folder, and with the year missing or empty the year is left out of both the folder and the
    // file name.
    struct Case {
        const char *name;
        std::function<void(TestHost &)> breakIt;
        QString key;
        QString cause;
        QString database; // %1 the base folder
    };
    // When the file or its folder is missing, both keys are named, since either could be at fault.
    const QString both = "[ZELT] Caminho_Base_Dados e [ZELT] Ano";
    const QList<Case> cases = {
        {"database file missing", [](TestHost &h) { QFile::remove(h.hostDb); }, both,
         "a pasta %1ARQ2014 não tem o arquivo ZELT2014.FDB", "%1ARQ2014/ZELT2014.FDB"},
        {"base folder wrong", [](TestHost &h) { h.setIni("Caminho_Base_Dados", h.baseFolder + "nada/"); }, both,
         "a pasta %1nada/ARQ2014 não existe", "%1nada/ARQ2014/ZELT2014.FDB"},
        {"year not four digits", [](TestHost &h) { h.setIni("Ano", "20x4"); }, "[ZELT] Ano",
         "o ano deve ter quatro dígitos, não \"20x4\"", "%1ARQ20x4/ZELT20x4.FDB"},
        {"year empty", [](TestHost &h) { h.setIni("Ano", ""); }, "[ZELT] Ano", "a chave está vazia",
         "%1ARQ/ZELT.FDB"},
        {"year key missing",
         [&](TestHost &h) { writeIni(h, "[ZELT]\r\nCaminho_Base_Dados=" + h.baseFolder.toUtf8() + "\r\n"); },
         "[ZELT] Ano", "a chave não existe no arquivo", "%1ARQ/ZELT.FDB"},
        {"base folder key missing", [&](TestHost &h) { writeIni(h, "[ZELT]\r\nAno=2014\r\n"); },
         "[ZELT] Caminho_Base_Dados", "a chave não existe no arquivo", "ARQ2014/ZELT2014.FDB"},
        {"INI missing", [](TestHost &h) { QFile::remove(h.programFolder + "/ZELT.INI"); }, "[ZELT] Ano",
         "o arquivo não existe", "ARQ/ZELT.FDB"},
        {"INI empty", [&](TestHost &h) { writeIni(h, "\r\n  \r\n"); }, "[ZELT] Ano", "o arquivo está vazio", "ARQ/ZELT.FDB"},
        {"INI of garbage", [&](TestHost &h) { writeIni(h, garbage); }, "[ZELT] Ano",
         "o arquivo não tem a seção [ZELT]", "ARQ/ZELT.FDB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        TestHost host(dir, "2014", false);
        insertClient(host.hostDb, "2014");
        c.breakIt(host);
        ScriptedDialogs d;
        HostDatabase dm(host.env, d);
        EXPECT_FALSE(dm.create());
        ASSERT_EQ(d.calls.size(), 2);
        EXPECT_EQ(d.calls[0].caption, "Erro na Base de Dados");
        EXPECT_EQ(d.calls[0].icon, UserDialogs::Icon::Error);
        EXPECT_TRUE(d.ended);
        // The INI is looked for without regard to case, and named so when absent.
        const QString ini = QFile::exists(host.programFolder + "/ZELT.INI") ? "/ZELT.INI" : "/zelt.ini";
        // Splitting on \r gives the known first line, a blank line, then the INI, key, database
        // and cause lines in that order.
        const QStringList lines = d.calls[0].text.split('\r');
        EXPECT_EQ(lines, QStringList({"Base de Dados do sistema não encontrada !!! O Sistema será finalizado.", "",
                                      "Arquivo de configuração: " + host.programFolder + ini,
                                      "Chave: " + c.key, "Banco de dados: " + QString(c.database).replace("%1", host.baseFolder),
                                      "Causa: " + QString(c.cause).replace("%1", host.baseFolder)}));
    }
}

// Without the PCASP file create() still succeeds, because PCASP is opened only on first use;
// openPcasp then shows the not-found message and ends the program.
TEST(HostDatabase, MissingPcaspDatabaseEndsTheProgramWhenFirstUsed)
{
    TestDir dir;
    TestHost host(dir, "2014", false);
    insertClient(host.hostDb, "2014");
    ScriptedDialogs d;
    HostDatabase dm(host.env, d);
    ASSERT_TRUE(dm.create());
    EXPECT_FALSE(dm.openPcasp(nullptr));
    ASSERT_FALSE(d.calls.isEmpty());
    EXPECT_EQ(d.calls[0].text.split('\r'),
              QStringList({"Base de Dados do sistema não encontrada TCE_PCASP.FDB!!! O Sistema será finalizado.", "",
                           "Arquivo de configuração: " + host.programFolder + "/ZELT.INI",
                           "Chave: [ZELT] Caminho_Base_Dados",
                           "Banco de dados: " + host.baseFolder + "TABDEF/TCE_PCASP.FDB",
                           "Causa: a pasta " + host.baseFolder + "TABDEF não tem o arquivo TCE_PCASP.FDB"}));
    EXPECT_TRUE(d.ended);
}

TEST(HostDatabase, ServerModeThroughALocalFirebirdServer)
{
    // The test fails rather than skips without a server, so CI always proves
    // the server path.
    QString output;
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
    TestDir dir;
    TestHost host(dir);
    insertClient(host.hostDb, "2014");
    host.setIni("Servidor", "localhost");
    host.setIni("SO_Servidor", "LINUX");
    host.setIni("Diretorio_Servidor", host.baseFolder);
    ScriptedDialogs d;
    HostDatabase dm(host.env, d);
    ASSERT_TRUE(dm.create()) << d.texts().join("\n").toStdString();
    // In server mode the path carries the host prefix, in the host:path form.
    EXPECT_TRUE(dm.hostDatabasePath().startsWith("localhost:/"));
    EXPECT_EQ(dm.cliente("MEXER").toString(), "2014");
    QString name;
    ASSERT_TRUE(dm.openPcasp(&name));
    dm.closePcasp();
}

// The client row is marked locked with a user and a message; handleDatabaseError, given the
// engine's lock text, reads that row and names the user in a single dialog.
TEST(HostDatabase, DatabaseErrorsGoThroughTheLockCheckOfTheHostDatabase)
{
    TestDir dir;
    TestHost host(dir);
    insertClient(host.hostDb, "2014");
    TestDatabase::exec(host.hostDb, "UPDATE CADCLI SET BLOQBANCO = 'S', BLOQNOME = 'JOSE', BLOQMSG = 'Backup';");
    ScriptedDialogs d;
    HostDatabase dm(host.env, d);
    ASSERT_TRUE(dm.create());
    dm.handleDatabaseError("Operação não permitida, banco de dados bloqueado!");
    ASSERT_EQ(d.texts().size(), 1);
    EXPECT_TRUE(d.texts()[0].contains("Usuário responsável pelo bloqueio: JOSE"));
}

TEST(HostDatabase, RegisterSetsReportRejectedChangesAndKeepThem)
{
    TestDir dir;
    TestHost host(dir);
    insertClient(host.hostDb, "2014");
    // Both rows are inserted with CODIGO 0, yet the agent is then found under 1, so the database
    // assigns the codes; the manager refers to agent 1.
    TestDatabase::exec(host.hostDb,
                       "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME) VALUES (0, '11144477735', 'ANA');\n"
                       "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE) VALUES (0, 1, '02.01');\n");
    ScriptedDialogs d;
    HostDatabase dm(host.env, d);
    ASSERT_TRUE(dm.create());

    RegisterSetStore sets(dm);
    RowSet &agentes = sets.agents();
    agentes.setParameter("CODIGO", 1);
    ASSERT_TRUE(agentes.open()) << agentes.lastError().toStdString();
    ASSERT_EQ(agentes.rowCount(), 1);
    // The delete is only staged; saveChanges sends it, the foreign key refuses it, and the row
    // returns to the set.
    ASSERT_TRUE(agentes.deleteRow());
    const SaveResult r = saveChanges(agentes);
    EXPECT_EQ(r.rejected, 1);
    // The agent still has a manager: the foreign-key message, and the row comes back.
    ASSERT_EQ(d.texts().size(), 1);
    EXPECT_TRUE(d.texts()[0].contains("Erro de chave estrangeira:\nFK_TCEPI_GESTOR_AGENTE"));
    EXPECT_EQ(agentes.rowCount(), 1);
    EXPECT_EQ(agentes.value("NOME").toString(), "ANA");

    // A new agent is numbered by the database and read back.
    ASSERT_TRUE(agentes.append());
    // A new row shows 0 until saved; after saveChanges the database's number, 2, is read back.
    EXPECT_EQ(agentes.value("CODIGO").toInt(), 0);
    agentes.setValue("NOME", "BRUNO");
    ASSERT_TRUE(agentes.post());
    EXPECT_TRUE(saveChanges(agentes).ok());
    EXPECT_EQ(agentes.value("CODIGO").toInt(), 2);
}
