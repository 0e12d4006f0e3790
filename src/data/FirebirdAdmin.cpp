/*
 * Creates Firebird databases and runs SQL scripts by starting the isql tool as a child process.
 * The SQL goes in on stdin, and the credentials go in through the child's environment. isqlProgram
 * chooses which executable to start. bundledScript reads the DDL compiled into the program's
 * resources, which callers can then pass to createDatabase or runScript.
 */
#include "data/FirebirdAdmin.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

// Resources of a static library are registered only when asked for.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace FirebirdAdmin {

namespace {

// Doubles each single quote and wraps the result in quotes; O'Brien becomes 'O''Brien'.
QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The credentials travel in the child's environment, not on its command line
// where any user of the machine could read them.
Result runIsql(const QStringList &args, const QByteArray &input, const DbSettings &settings)
{
    // ok is set only on a normal exit with code 0. The tool gets 30 s to start and 10 minutes to
    // finish, and after that it is killed.
    Result r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), settings.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), settings.password);
    p.setProcessEnvironment(env);
    // stderr is merged into stdout so output holds the tool's error text as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isqlProgram(), args);
    if (!p.waitForStarted(30000)) {
        r.output = QStringLiteral("cannot start %1").arg(isqlProgram());
        return r;
    }
    p.write(input);
    // Closing stdin lets isql see the end of the script and exit instead of waiting for more
    // input.
    p.closeWriteChannel();
    if (!p.waitForFinished(600000)) {
        p.kill();
        r.output = QStringLiteral("%1 did not finish").arg(isqlProgram());
        return r;
    }
    r.output = QString::fromUtf8(p.readAll());
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

} // namespace

QString isqlProgram()
{
    const QString env = qEnvironmentVariable("SAGRES_ISQL");
    if (!env.isEmpty())
        return env;
    // A found isql-fb is preferred over isql.
    for (const char *name : {"isql-fb", "isql"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    // Returned even when nothing was found, so the failure appears later as "cannot start
    // isql-fb".
    return QStringLiteral("isql-fb");
}

QString bundledScript(const QString &name)
{
    // Must run before the read, or the ":/schema/" path is not registered and the function returns
    // an empty string.
    initSchemaResources();
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

Result createDatabase(const QString &path, const QStringList &scripts, const DbSettings &settings)
{
    QByteArray input;
    input += "SET SQL DIALECT 3;\n";
    // No database is given on the command line: the CREATE DATABASE statement in the input
    // attaches isql to the new file for the scripts that follow.
    input += ("CREATE DATABASE " + quoted(path) + " USER " + quoted(settings.user) + " PASSWORD "
              + quoted(settings.password) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n")
                 .toUtf8();
    for (const QString &s : scripts) {
        input += s.toUtf8();
        // A COMMIT after each script, so with -b a failing script leaves the earlier ones
        // committed.
        input += "\nCOMMIT;\n";
    }
    // -b: stop at the first error.
    return runIsql({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8")},
                   input, settings);
}

Result runScript(const QString &database, const QString &script, const DbSettings &settings)
{
    QByteArray input = script.toUtf8();
    input += "\nCOMMIT;\n";
    // The database path comes last, after the options, so isql attaches to it before reading the
    // script.
    return runIsql({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                    database},
                   input, settings);
}

} // namespace FirebirdAdmin
