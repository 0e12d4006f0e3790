#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QProcessEnvironment>
#include <QThread>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include "base/UserDialogs.h"
#include "base/Report.h"

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Lets events run and time pass until done() holds, for at most timeoutMs;
// whether it holds.
template <typename Done> bool waitFor(Done done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// A fresh folder per test, removed at the end unless SAGRES_KEEP_TEST_FILES is set.
class TestDir {
public:
    TestDir();
    QString path() const { return m_dir->path(); }
    QString file(const QString &name) const { return m_dir->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// While it lives, every write this process makes past `bytes` into any file
// is refused by the kernel (EFBIG), as a full disk refuses it. Only for tests
// that hold no database open: the embedded engine writes from this process too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long long m_soft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Answers questions from a script and records every call, so that tests can
// check the exact messages the user would have seen.
class ScriptedDialogs : public UserDialogs {
public:
    struct Call {
        QString kind; // "message", "question", "choose", "report", "end"
        QString caption;
        QString text;
        Icon icon = Icon::None;
        int exitCode = 0;
        int goOn = 0; // ask(): the answer that goes on (0 Yes, 1 No); choose(): the result that goes on
    };

    QList<Call> calls;
    QList<Answer> answers;  // consumed by question() and ask(); No when empty
    QList<int> choices;     // consumed by choose(); 0 when empty
    QList<Report> reports;  // shown by showReport()
    int processEventsCount = 0;
    bool ended = false;
    int busyDepth = 0;  // wait windows standing now
    int busyShown = 0;  // wait windows shown so far
    bool messageWhileBusy = false;

    void message(const QString &caption, const QString &text, Icon icon) override;
    Answer question(const QString &caption, const QString &text) override;
    Answer ask(const QString &caption, const QString &text, Icon icon, Answer goOn) override;
    int choose(const QString &caption, const QString &text, Icon icon, const QString &first,
               const QString &second, int goOn) override;
    void processEvents() override { ++processEventsCount; }
    void busy(bool shown) override
    {
        busyDepth += shown ? 1 : -1;
        busyShown += shown ? 1 : 0;
    }
    void showReport(const Report &report) override;
    void endProgram(int exitCode) override;

    QStringList texts() const;
};

// Real Firebird databases for tests. The first call builds a template from the
// bundled DDL; each test gets a file copy, which is much faster than DDL.
namespace TestDatabase {

// A host database ("ZELT" + year + ".FDB" layout) at path.
QString createHost(const QString &path);
// A PCASP reference database at path.
QString createPcasp(const QString &path);
// An empty database with only the given DDL.
QString createWith(const QString &path, const QString &ddl);
// Runs statements on a database (isql script), failing the test on error.
void exec(const QString &database, const QString &script);

} // namespace TestDatabase

#include "config/HostEnvironment.h"

// A host installation in a test folder, laid out as the program expects it in
// local mode: ZELT.INI in the program folder, ARQ<year>/ZELT<year>.FDB and
// TABDEF/TCE_PCASP.FDB under the database base folder.
struct TestHost {
    explicit TestHost(const TestDir &dir, const QString &year = QStringLiteral("2014"), bool withPcasp = true);

    HostEnvironment env;
    QString programFolder;
    QString baseFolder;
    QString hostDb;
    QString pcaspDb;

    // Rewrites a key of the [ZELT] section of ZELT.INI.
    void setIni(const QString &key, const QString &value) const;
};

// The Firebird server on loopback that server-mode tests go through.
namespace FirebirdServer {

// Starts it with the project's own script (scripts/firebird-server.sh), which
// returns at once when one is running already, shared with other checkouts.
// Tests never stop it: scripts/run-tests.sh stops only a server it started.
// False, with the script's output in *output, when no server could be started.
bool start(QString *output = nullptr);

} // namespace FirebirdServer

// A finished run of the command-line program.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs sagres-export with args and waits for it to end (at most timeoutMs).
CliResult runCli(const QStringList &args,
                 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 300000);
