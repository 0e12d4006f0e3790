/*
 * Fixtures shared by the export tests: temporary folders, a file-size limit, dialogs that answer
 * from queues, host databases copied from cached schema templates, a laid-out program
 * installation, and launchers for the Firebird server script and the command line tool.
 * ScriptedDialogs appends every dialog call to calls and takes replies from answers and choices in
 * order. TestDatabase builds each schema once into a template file named by a hash of its DDL,
 * then copies it for each test. Its exec runs a seed script in one transaction over its own
 * connection. TestHost makes the folders, copies in the year's host database and writes the INI
 * that points at them.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "data/Connections.h"
#include "data/FirebirdAdmin.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <csignal>
#include <sys/resource.h>

TestDir::TestDir()
{
    // When SAGRES_TEST_TMP is set, every test folder is rooted under it, and it is made if absent;
    // otherwise QTemporaryDir uses the system temp location.
    const QString base = qEnvironmentVariable("SAGRES_TEST_TMP");
    if (!base.isEmpty()) {
        QDir().mkpath(base);
        m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/t-XXXXXX"));
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
    }
    // If SAGRES_KEEP_TEST_FILES is set, to any value, the folder is left behind after the test.
    if (qEnvironmentVariableIsSet("SAGRES_KEEP_TEST_FILES"))
        m_dir->setAutoRemove(false);
    // A Firebird server running as its own user must reach the files too.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // Past the limit the kernel also sends SIGXFSZ, which would end the test.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit is read and written back unchanged, and the
    // old soft value is kept for the destructor.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

// The limit is restored before the handler, so while the lowered limit is still in force SIGXFSZ
// stays ignored.
FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_soft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

void ScriptedDialogs::message(const QString &caption, const QString &text, Icon icon)
{
    calls.append({QStringLiteral("message"), caption, text, icon, 0});
    // messageWhileBusy latches: once a message arrives while busyDepth is above zero, it stays
    // true.
    messageWhileBusy = messageWhileBusy || busyDepth > 0;
}

UserDialogs::Answer ScriptedDialogs::question(const QString &caption, const QString &text)
{
    calls.append({QStringLiteral("question"), caption, text, Icon::Question, 0});
    // Queued answers are used in order; once none are left, every question is answered No.
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

UserDialogs::Answer ScriptedDialogs::ask(const QString &caption, const QString &text, Icon icon, Answer goOn)
{
    // The last field records goOn as 0 for Yes and 1 for anything else.
    calls.append({QStringLiteral("question"), caption, text, icon, 0, goOn == Answer::Yes ? 0 : 1});
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

int ScriptedDialogs::choose(const QString &caption, const QString &text, Icon icon, const QString &,
                            const QString &, int goOn)
{
    calls.append({QStringLiteral("choose"), caption, text, icon, 0, goOn});
    // Once the queue is empty, every choice is 0.
    return choices.isEmpty() ? 0 : choices.takeFirst();
}

void ScriptedDialogs::showReport(const Report &report)
{
    reports.append(report);
    // The report is kept whole in reports and logged in calls by its title and name.
    calls.append({QStringLiteral("report"), report.title, report.name, Icon::None, 0});
}

void ScriptedDialogs::endProgram(int exitCode)
{
    ended = true;
    calls.append({QStringLiteral("end"), QString(), QString(), Icon::None, exitCode});
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Call &c : calls)
        if (c.kind != QLatin1String("end") && c.kind != QLatin1String("report"))
            out << c.text;
    return out;
}

namespace TestDatabase {

namespace {

QString templateDir()
{
    QString base = qEnvironmentVariable("SAGRES_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/sagres-test-tmp");
    const QString dir = base + QStringLiteral("/templates");
    QDir().mkpath(dir);
    return dir;
}

// Templates are keyed by the hash of their DDL so a changed schema never
// reuses a stale file.
QString templateFor(const QString &kind, const QString &ddl)
{
    // The first 12 hex digits of the SHA-1 name the file, as in host-<12 hex digits>.fdb. Once
    // built, a template is reused by every later test and test program.
    const QByteArray hash = QCryptographicHash::hash(ddl.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString path = templateDir() + QLatin1Char('/') + kind + QLatin1Char('-') + QString::fromLatin1(hash)
                         + QStringLiteral(".fdb");
    if (QFileInfo::exists(path))
        return path;
    // The database is built under a name carrying this process's pid and then renamed, so the
    // final name only ever belongs to a finished build.
    const QString tmp = path + QStringLiteral(".building-") + QString::number(QCoreApplication::applicationPid());
    QFile::remove(tmp);
    const FirebirdAdmin::Result r = FirebirdAdmin::createDatabase(tmp, {ddl});
    if (!r.ok) {
        ADD_FAILURE() << "creating template " << kind.toStdString() << " failed:\n" << r.output.toStdString();
        QFile::remove(tmp);
        // An empty path reports the failure; copyTemplate passes it on as an empty result.
        return QString();
    }
    // Another test program may have finished the same template meanwhile.
    if (!QFile::rename(tmp, path))
        QFile::remove(tmp);
    return path;
}

QString copyTemplate(const QString &templ, const QString &path)
{
    if (templ.isEmpty())
        return QString();
    // An old file at path is removed first, because QFile::copy does not overwrite.
    QFile::remove(path);
    if (!QFile::copy(templ, path)) {
        ADD_FAILURE() << "cannot copy template to " << path.toStdString();
        return QString();
    }
    // Read and write are granted to owner, group and others, so a server running as another user
    // can open the copy.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return path;
}

} // namespace

QString createHost(const QString &path)
{
    return copyTemplate(templateFor(QStringLiteral("host"), FirebirdAdmin::bundledScript(QStringLiteral("host.sql"))),
                        path);
}

QString createPcasp(const QString &path)
{
    return copyTemplate(templateFor(QStringLiteral("pcasp"), FirebirdAdmin::bundledScript(QStringLiteral("pcasp.sql"))),
                        path);
}

QString createWith(const QString &path, const QString &ddl)
{
    return copyTemplate(templateFor(QStringLiteral("custom"), ddl), path);
}

void exec(const QString &database, const QString &script)
{
    // In-process: the embedded engine keeps a database exclusive to the
    // process that opened it, so a second process could not reach a database
    // the test already holds open. Statements end with ";" at a line end.
    const DbSettings settings = DbSettings::fromEnvironment();
    Connections::Scoped c(QStringLiteral("testexec"), database, settings);
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    QSqlDatabase db = c.db();
    ASSERT_TRUE(db.transaction());
    // A statement ends at a ";" followed by optional whitespace and then a line break or the end
    // of the script, so a ";" inside a line does not split it. Example: "A;\nB;" gives A, B and an
    // empty tail, which is skipped.
    const QStringList statements = script.split(QRegularExpression(QStringLiteral(";\\s*(\\n|$)")));
    for (const QString &st : statements) {
        if (st.trimmed().isEmpty())
            continue;
        QSqlQuery q(db);
        // At the first failing statement the whole transaction is rolled back, so nothing from the
        // script stays. FAIL then returns from this function, so the commit is never reached.
        if (!q.exec(st)) {
            const QString err = q.lastError().text();
            q.finish();
            db.rollback();
            FAIL() << "statement failed: " << st.toStdString() << "\n" << err.toStdString();
        }
    }
    ASSERT_TRUE(db.commit()) << db.lastError().text().toStdString();
}

} // namespace TestDatabase

#include "config/IniFile.h"

TestHost::TestHost(const TestDir &dir, const QString &year, bool withPcasp)
{
    // Layout: prog/ holding ZELT.INI, and base/ holding ARQ<year>/ZELT<year>.FDB and TABDEF/,
    // which gets TCE_PCASP.FDB only when withPcasp is set.
    programFolder = dir.file(QStringLiteral("prog"));
    baseFolder = dir.file(QStringLiteral("base")) + QLatin1Char('/');
    QDir().mkpath(programFolder);
    QDir().mkpath(baseFolder + QStringLiteral("ARQ") + year);
    QDir().mkpath(baseFolder + QStringLiteral("TABDEF"));
    for (const QString &d : {programFolder, baseFolder, baseFolder + QStringLiteral("ARQ") + year,
                             baseFolder + QStringLiteral("TABDEF")})
        QFile::setPermissions(d, QFileDevice::Permissions(0x7777));
    hostDb = TestDatabase::createHost(baseFolder + QStringLiteral("ARQ") + year + QStringLiteral("/ZELT") + year
                                      + QStringLiteral(".FDB"));
    if (withPcasp)
        pcaspDb = TestDatabase::createPcasp(baseFolder + QStringLiteral("TABDEF/TCE_PCASP.FDB"));
    env.programFolder = programFolder;
    env.appData.clear();
    // The INI's ZELT section records the year, an empty Servidor value and the base folder with
    // its trailing slash.
    IniFile ini(programFolder + QStringLiteral("/ZELT.INI"));
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Ano"), year);
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Servidor"), QString());
    ini.setValue(QStringLiteral("ZELT"), QStringLiteral("Caminho_Base_Dados"), baseFolder);
    ini.save();
}

void TestHost::setIni(const QString &key, const QString &value) const
{
    // Rewrites one key of the ZELT section in the INI file the constructor wrote.
    IniFile ini(programFolder + QStringLiteral("/ZELT.INI"));
    ini.setValue(QStringLiteral("ZELT"), key, value);
    ini.save();
}

namespace FirebirdServer {

bool start(QString *output)
{
    // Once per test program: the script's answer does not change meanwhile.
    static const std::pair<bool, QString> started = [] {
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(SAGRES_SOURCE_DIR) + QStringLiteral("/scripts/firebird-server.sh"),
                      QStringLiteral("start")});
        // The script gets one minute. A timeout, a crash or a non-zero exit all count as not
        // started, and the merged output is kept for the caller's message.
        const bool finished = script.waitForFinished(60000);
        const QString text = QString::fromLocal8Bit(script.readAll());
        return std::make_pair(finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
                              text);
    }();
    if (output)
        *output = started.second;
    return started.first;
}

} // namespace FirebirdServer

CliResult runCli(const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SAGRES_CLI_PATH), args);
    // A timeout is flagged by EXPECT_TRUE, which does not abort, and the result is built from the
    // process either way.
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << "sagres-export " << args.join(QLatin1Char(' ')).toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
