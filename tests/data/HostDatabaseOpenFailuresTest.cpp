/*
 * Drives HostDatabase through each way its host or PCASP database can fail to open and checks the
 * dialog it shows: a fixed first line for each cause, the engine's own text after Detail, then the
 * INI read and the database tried. Helpers break the target before the open by removing it or
 * overwriting it with random bytes, zeros or nothing. Other helpers keep it attached from a
 * separate isql process, point the INI at the server with a wrong password or at a port nothing
 * listens on, or route the server through a proxy that is killed mid-session. A table test also
 * feeds engine texts straight to DatabaseFailure::classify. Each case builds its own TestDir and
 * TestHost, so no state passes from one case to the next.
 */
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QRandomGenerator>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/DatabaseFailure.h"
#include "data/FirebirdAdmin.h"
#include "data/HostDatabase.h"

namespace {

// Separator expected between a cause's heading and the engine's text; both the open-failure
// messages and the lost-connection message are matched against it.
const QString Detail = "\r\rMensagem do banco de dados:\r";

// TestDatabase::exec writes the client row straight into the file, before any breakage is applied,
// so the only fault the open meets is the one the case adds.
void insertClient(const QString &db)
{
    TestDatabase::exec(db, "INSERT INTO CADCLI (MEXER, CLNT1, EST) VALUES ('2014', 'PREFEITURA', 'RR');");
}

// Another program that keeps a database open with the embedded engine, as a
// second copy of the suite on the same computer does.
class HeldDatabase {
public:
    // Starts isql on path with the environment's credentials and blocks until the reply to a probe
    // query arrives, so the database is attached before the constructor returns. The literal is
    // split as 'BASE' || 'ABERTA' so that only the query's result, not the statement text, can
    // contain BASEABERTA.
    explicit HeldDatabase(const QString &path)
    {
        const DbSettings s = DbSettings::fromEnvironment();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", s.user);
        env.insert("ISC_PASSWORD", s.password);
        m_isql.setProcessEnvironment(env);
        m_isql.setProcessChannelMode(QProcess::MergedChannels);
        m_isql.start(FirebirdAdmin::isqlProgram(), {"-q", path});
        m_isql.write("SELECT 'BASE' || 'ABERTA' FROM RDB$DATABASE;\n");
        // Reads until the marker appears or 60 seconds pass with no new output; on timeout the
        // loop just ends and holds() is false, which the test asserts along with the collected
        // output.
        while (!m_output.contains("BASEABERTA") && m_isql.waitForReadyRead(60000))
            m_output += QString::fromLocal8Bit(m_isql.readAll());
    }
    // Asks isql to quit and closes its input so it detaches; it is killed only if it has not
    // exited within 60 seconds.
    ~HeldDatabase()
    {
        m_isql.write("QUIT;\n");
        m_isql.closeWriteChannel();
        if (!m_isql.waitForFinished(60000))
            m_isql.kill();
    }
    // True once the probe result was read, that is, once isql had the database attached.
    bool holds() const { return m_output.contains("BASEABERTA"); }
    QString output() const { return m_output; }

private:
    QProcess m_isql;
    QString m_output;
};

// A TCP port on loopback that nothing listens on right now.
int freePort()
{
    // Binding to port 0 on loopback lets the kernel pick an unused port, which getsockname reads
    // back; the socket is then closed so the proxy can bind that port. Returns 0 if bind or
    // getsockname fails, and listening() treats 0 as not ready.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// The test server reached through a proxy of its own: ending the proxy cuts
// the connections as a server that dies does, and the shared server goes on.
class ServerThroughProxy {
public:
    ServerThroughProxy() : m_port(freePort())
    {
        m_proxy.setProcessChannelMode(QProcess::MergedChannels);
        m_proxy.start(SAGRES_TCP_PROXY_PATH, {QString::number(m_port), "127.0.0.1", "3050", "0"});
        // It names its port on stderr once it listens.
        while (!m_banner.contains("delay_proxy: 127.0.0.1:") && m_proxy.waitForReadyRead(30000))
            m_banner += QString::fromLocal8Bit(m_proxy.readAll());
    }
    ~ServerThroughProxy() { stop(); }
    // The constructor does not fail on its own, so the test must check this: a real port and the
    // banner seen.
    bool listening() const { return m_port > 0 && m_banner.contains("delay_proxy: 127.0.0.1:"); }
    // Host in the host/port form the INI Servidor key takes, the same form the unreachable cases
    // use with port 1.
    QString host() const { return "127.0.0.1/" + QString::number(m_port); }
    // Kills the proxy, dropping every connection routed through it while the server keeps running;
    // a second call, as from the destructor after the test's own call, does nothing because the
    // state is then NotRunning.
    void stop()
    {
        if (m_proxy.state() != QProcess::NotRunning) {
            m_proxy.kill();
            m_proxy.waitForFinished(30000);
        }
    }

private:
    int m_port;
    QProcess m_proxy;
    QString m_banner;
};

// Truncates and rewrites the file; with empty bytes it is left at zero length. The ASSERT macros
// return only from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// 64 KiB of pseudo-random bytes from a fixed seed, so every run writes the same content and the
// engine reacts the same way.
QByteArray garbage()
{
    QRandomGenerator random(2014);
    QByteArray bytes(64 * 1024, '\0');
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Switches the INI from local file access to server access; the server-side folder is the test's
// own base folder because the server runs on the same machine.
void serverMode(const TestHost &host, const QString &server)
{
    host.setIni("Servidor", server);
    host.setIni("SO_Servidor", "LINUX");
    host.setIni("Diretorio_Servidor", host.baseFolder);
}

// How the target is broken before the open; Empty and WrongPassword are used only for the host
// database in the case table.
enum class Breakage { Missing, Held, Garbage, Zeros, Empty, WrongPassword, Unreachable };

// One row of the case table; name feeds SCOPED_TRACE so a failure names its case.
struct OpenCase {
    const char *name;
    bool pcasp;             // break the PCASP database, the host one opens
    Breakage breakage;
    QString head;           // the message before the engine's text (all of it when Missing)
    QString engineWords;    // part of the engine's text the message must carry
};

// Closing words of every head except the Missing ones, which carry their own spelling with no
// space before the exclamation marks in the PCASP case.
const QString End = " !!! O Sistema será finalizado.";

} // namespace

// Each cause of a database that does not open is told as it is, followed by
// the engine's own words; only a file that is not there reads "não encontrada".
TEST(HostDatabaseOpenFailures, EachCauseHasItsMessageFollowedByTheEnginesText)
{
    // PCASP heads differ from host heads only by the file name after the database wording.
    const QString host = "Base de Dados do sistema";
    const QString pcasp = "Base de Dados do sistema TCE_PCASP.FDB";
    // Missing heads keep the wording users already know; their engineWords stay empty because
    // those messages are checked only up to the heading.
    const QList<OpenCase> cases = {
        {"host file missing", false, Breakage::Missing,
         "Base de Dados do sistema não encontrada !!! O Sistema será finalizado.", ""},
        {"host file held by another program", false, Breakage::Held,
         host + " em uso por outro programa, que a mantém aberta com acesso exclusivo" + End,
         "Database already opened with engine instance, incompatible with current"},
        {"host file of garbage", false, Breakage::Garbage,
         host + " danificada, ou o arquivo não é uma Base de Dados" + End, "is not a valid database"},
        {"host file of zeros", false, Breakage::Zeros,
         host + " danificada, ou o arquivo não é uma Base de Dados" + End, "is not a valid database"},
        {"host file empty", false, Breakage::Empty,
         host + " danificada, ou o arquivo não é uma Base de Dados" + End, "I/O error during \"read\" operation"},
        {"host password refused by the server", false, Breakage::WrongPassword,
         "Usuário e senha recusados pelo banco de dados ao abrir a " + host + End,
         "Your user name and password are not defined"},
        {"host server unreachable", false, Breakage::Unreachable,
         "Servidor da " + host + " inacessível: não foi possível conectar" + End,
         "Unable to complete network request to host \"127.0.0.1\""},
        {"PCASP file missing", true, Breakage::Missing,
         "Base de Dados do sistema não encontrada TCE_PCASP.FDB!!! O Sistema será finalizado.", ""},
        {"PCASP file held by another program", true, Breakage::Held,
         pcasp + " em uso por outro programa, que a mantém aberta com acesso exclusivo" + End,
         "Database already opened with engine instance, incompatible with current"},
        {"PCASP file of garbage", true, Breakage::Garbage,
         pcasp + " danificada, ou o arquivo não é uma Base de Dados" + End, "is not a valid database"},
        {"PCASP file of zeros", true, Breakage::Zeros,
         pcasp + " danificada, ou o arquivo não é uma Base de Dados" + End, "is not a valid database"},
        {"PCASP server unreachable", true, Breakage::Unreachable,
         "Servidor da " + pcasp + " inacessível: não foi possível conectar" + End,
         "Unable to complete network request to host \"127.0.0.1\""},
    };

    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        // The third argument is false only for the missing-PCASP case, the same setting the
        // missing-PCASP test in HostDatabaseTest uses to have no PCASP file.
        TestHost h(dir, "2014", !(c.pcasp && c.breakage == Breakage::Missing));
        insertClient(h.hostDb);
        // Where the breakage is applied: the PCASP file for PCASP cases, otherwise the host file.
        const QString target = c.pcasp ? h.pcaspDb : h.hostDb;
        // A local copy, so WrongPassword changes the password for this case only.
        DbSettings settings = DbSettings::fromEnvironment();
        // Declared outside the switch so the isql process keeps the database attached through the
        // open attempt, until the iteration ends and its destructor quits isql.
        std::unique_ptr<HeldDatabase> holder;
        switch (c.breakage) {
        case Breakage::Missing:
            // Only the host file is removed here; the missing PCASP file comes from TestHost's
            // third argument.
            if (!c.pcasp) {
                ASSERT_TRUE(QFile::remove(h.hostDb));
            }
            break;
        case Breakage::Held:
            holder = std::make_unique<HeldDatabase>(target);
            ASSERT_TRUE(holder->holds()) << holder->output().toStdString();
            break;
        case Breakage::Garbage:
            writeFile(target, garbage());
            break;
        case Breakage::Zeros:
            writeFile(target, QByteArray(64 * 1024, '\0'));
            break;
        case Breakage::Empty:
            writeFile(target, QByteArray());
            break;
        // The refusal is produced through the local server in server mode; the wrong password goes
        // only into the settings given to HostDatabase, not into the INI.
        case Breakage::WrongPassword: {
            QString output;
            ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
            serverMode(h, "localhost");
            settings.password = "senha-errada";
            break;
        }
        case Breakage::Unreachable:
            // For PCASP the host opens through the running server and only ServidorTABDEF points
            // at the dead port, so create() succeeds and openPcasp fails; for the host, Servidor
            // itself points there.
            if (c.pcasp) {
                QString output;
                ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
                serverMode(h, "localhost");
                // Nothing listens on port 1 of loopback.
                h.setIni("ServidorTABDEF", "127.0.0.1/1");
            } else {
                serverMode(h, "127.0.0.1/1");
            }
            break;
        }

        ScriptedDialogs d;
        HostDatabase dm(h.env, d, settings);
        // PCASP is opened only when first used, so create() must succeed before openPcasp can
        // report its failure; for the host, create() itself fails.
        if (c.pcasp) {
            ASSERT_TRUE(dm.create()) << d.texts().join("\n").toStdString();
            EXPECT_FALSE(dm.openPcasp(nullptr));
        } else {
            EXPECT_FALSE(dm.create());
        }
        // Exactly two dialogs in order: the error, then the call that ends the program and sets
        // ended.
        ASSERT_EQ(d.calls.size(), 2) << d.texts().join("\n").toStdString();
        EXPECT_EQ(d.calls[0].caption, "Erro na Base de Dados");
        EXPECT_EQ(d.calls[0].icon, UserDialogs::Icon::Error);
        EXPECT_EQ(d.calls[1].kind, "end");
        EXPECT_TRUE(d.ended);
        const QString text = d.calls[0].text;
        // Every cause ends naming the INI read and the database tried.
        EXPECT_TRUE(text.contains("\r\rArquivo de configuração: " + h.programFolder + "/ZELT.INI\r")) << text.toStdString();
        // Only the file name is matched, since the path's form differs between file access and
        // server access.
        EXPECT_TRUE(text.contains(QRegularExpression("\rBanco de dados: [^\r]*" + QFileInfo(target).fileName())))
            << text.toStdString();
        // Missing heads are followed directly by the blank line and the location lines, with no
        // engine text, so the remaining checks do not apply to them.
        if (c.breakage == Breakage::Missing) {
            EXPECT_TRUE(text.startsWith(c.head + "\r\r")) << text.toStdString();
            continue;
        }
        EXPECT_TRUE(text.startsWith(c.head + Detail)) << text.toStdString();
        // The engine words are looked for only after the head and Detail, so they must come from
        // the engine's text and not from the head.
        EXPECT_TRUE(text.mid(c.head.size() + Detail.size()).contains(c.engineWords)) << text.toStdString();
        // Any cause other than a missing file must never use the not-found wording.
        EXPECT_FALSE(text.contains("não encontrada")) << text.toStdString();
    }
}

// A server that goes away under an open connection: the user reads that the
// connection was lost, in Portuguese, with the client library's words after it.
TEST(HostDatabaseOpenFailures, LostServerConnectionIsToldAsSuch)
{
    // Needs the shared local server; the proxy sits between it and this test's connection only.
    QString output;
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
    ServerThroughProxy server;
    ASSERT_TRUE(server.listening());
    TestDir dir;
    TestHost h(dir);
    insertClient(h.hostDb);
    serverMode(h, server.host());
    ScriptedDialogs d;
    HostDatabase dm(h.env, d);
    ASSERT_TRUE(dm.create()) << d.texts().join("\n").toStdString();
    // A first statement succeeds, proving the connection through the proxy is open before it is
    // cut.
    ASSERT_TRUE(dm.runCommand("UPDATE CADCLI SET CLNT1 = 'ANTES'"));

    // Killing the proxy cuts the open connection; the next statement then fails on the wire.
    server.stop();
    QString error;
    ASSERT_FALSE(dm.runCommand("UPDATE CADCLI SET CLNT1 = 'DEPOIS'", &error));
    // Unlike the open failures, this shows one dialog captioned Erro and does not end the program.
    EXPECT_TRUE(dm.handleDatabaseError(error));
    ASSERT_EQ(d.calls.size(), 1) << d.texts().join("\n").toStdString();
    EXPECT_EQ(d.calls[0].caption, "Erro");
    EXPECT_EQ(d.calls[0].icon, UserDialogs::Icon::Error);
    EXPECT_EQ(d.calls[0].text, "A conexão com o servidor do banco de dados foi perdida.\r"
                               "Verifique se o servidor está ligado e acessível pela rede e abra o sistema novamente."
                                   + Detail + error);
    // The client library may notice the cut on a read or on a write, so either text is accepted.
    EXPECT_TRUE(error.contains("Error reading data from the connection")
                || error.contains("Error writing data to the connection"))
        << error.toStdString();
    EXPECT_FALSE(d.ended);
}

// Engine texts of Firebird 3 as Qt joins their lines: those this machine
// cannot produce on demand (a name server, a newer on-disk structure) as the
// engine's message file words them.
TEST(HostDatabaseOpenFailures, EngineTextsAreClassifiedByTheirStatusMessages)
{
    using C = DatabaseFailure::Cause;
    // Engine texts with lines joined by " - ", each paired with the cause classify must give. The
    // two open errors share their start: only "No such file or directory" is Missing, and
    // "Permission denied" is Other. A write error inside a network-request text is ConnectionLost,
    // not Unreachable.
    const struct {
        QString text;
        C cause;
    } cases[] = {
        {"I/O error during \"open\" operation for file \"/srv/ARQ2014/ZELT2014.FDB\" - Error while trying to open "
         "file - No such file or directory",
         C::Missing},
        {"I/O error during \"open\" operation for file \"/srv/ZELT2014.FDB\" - Error while trying to open file - "
         "Permission denied",
         C::Other},
        {"I/O error during \"lock\" operation for file \"/srv/ZELT2014.FDB\" - Database already opened with engine "
         "instance, incompatible with current",
         C::InUse},
        {"file /srv/ZELT2014.FDB is not a valid database - IProvider::attachDatabase failed when loading mapping cache",
         C::Damaged},
        {"unsupported on-disk structure for file /srv/ZELT2014.FDB; found 13.0, support 12.0", C::Damaged},
        {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
         C::LoginRefused},
        {"Unable to complete network request to host \"no-such-host.invalid\". - Failed to locate host machine. - "
         "The specified name was not found in the hosts file or Domain Name Services.",
         C::Unreachable},
        {"Unable to complete network request to host \"127.0.0.1\". - Failed to establish a connection.",
         C::Unreachable},
        {"Error reading data from the connection.", C::ConnectionLost},
        {"Unable to complete network request to host \"srv\". - Error writing data to the connection.",
         C::ConnectionLost},
        {"connection shutdown", C::ConnectionLost},
        {"violation of FOREIGN KEY constraint \"FK_X\" on table \"T\"", C::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(DatabaseFailure::classify(c.text), c.cause);
    }
}
