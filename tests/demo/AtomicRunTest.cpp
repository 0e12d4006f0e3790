#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "export/RunUnit.h"
#include "court/ValueForms.h"

namespace {

const QStringList &FileNames = MonthFileNames;
const QString &FirstCpf = TestCpfGestor;
const QString &SecondCpf = TestCpfContador;

QStringList januaryArgs(const QString &installation, const QString &cpfGestor)
{
    return {"--ini-dir", installation, "--month", "1", "--entity", "1", "--out", installation + "/saida",
            "--cpf-contador", TestCpfContador, "--cpf-gestor", cpfGestor, "--on-question", "continue"};
}

// What a January run of the town hall records in the host.
struct HostState {
    QStringList sendDates;  // distinct DT_INSERIR of the expense cards and bank accounts
    int reconciliation = 0; // SAGRES_CONCILIA lines of January for the town hall
    int suppliers = 0;      // SAGRES_FORNECEDOR records of January
    QString committedRun;   // the last run committed for January and the town hall
    bool operator==(const HostState &) const = default;
};

std::ostream &operator<<(std::ostream &os, const HostState &s)
{
    return os << s.sendDates.join(",").toStdString() << " concilia " << s.reconciliation << " fornecedores "
              << s.suppliers << " run " << s.committedRun.toStdString();
}

HostState stateOf(const QString &database)
{
    Connections::Scoped c("atomic-state", database, DbSettings::fromEnvironment());
    EXPECT_TRUE(c.isOpen()) << c.error().toStdString();
    HostState s;
    QSqlQuery q(c.db());
    if (q.exec("SELECT DISTINCT DT_INSERIR FROM DESDIS UNION SELECT DISTINCT DT_INSERIR FROM DESCON"))
        while (q.next())
            s.sendDates << q.value(0).toDate().toString(Qt::ISODate);
    s.sendDates.sort();
    s.reconciliation = firstValue(c.db(), "SELECT COUNT(*) FROM SAGRES_CONCILIA WHERE REF = '01.2014' AND EMPRESA = 1").toInt();
    s.suppliers = firstValue(c.db(), "SELECT COUNT(*) FROM SAGRES_FORNECEDOR WHERE REF = '01.2014'").toInt();
    s.committedRun = firstValue(c.db(), "SELECT EXECUCAO FROM SAGRES_EXPORTACAO WHERE MES = 1 AND EMPRESA = '1'");
    return s;
}

void resetSendDates(const QString &database)
{
    TestDatabase::exec(database, "UPDATE DESDIS SET DT_INSERIR = '2014-02-01';\n"
                                 "UPDATE DESCON SET DT_INSERIR = '2014-02-01';\n");
}

// The manager's CPF in the header of a file; empty when the file is absent.
QString headerCpf(const QString &path)
{
    const QRegularExpressionMatch m =
        QRegularExpression("<(?:aux:)?cpfGestor>(\\d+)<").match(QString::fromUtf8(readAll(path)));
    return m.captured(1);
}

int countOf(const QString &path, const QString &element)
{
    return int(QString::fromUtf8(readAll(path)).count("<" + element + ">"));
}

QStringList stagedSets(const QString &monthFolder)
{
    return QDir(monthFolder).entryList({".sagres-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// A run killed (SIGKILL) or stopped (SIGTERM) at a random moment leaves one
// whole set: either the previous run's three files with the host's records
// and send dates as they were, or the new run's three files with its records,
// once the next run of the month has settled what the interrupted one left.
TEST(AtomicRun, KilledOrStoppedAtAnyMomentLeavesOneWholeSet)
{
    TestDir dir;
    QString error;
    const QString demo = DemoInstallation::copyInto(dir.file("demo"), &error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
    const QString db = demo + "/ARQ2014/ZELT2014.FDB";
    const QString month = demo + "/saida/1/";
    QDir().mkpath(demo + "/saida");

    QElapsedTimer clock;
    clock.start();
    const CliResult first = runCli(januaryArgs(demo, FirstCpf));
    const qint64 runMs = clock.elapsed();
    ASSERT_EQ(first.exitCode, 1) << first.err.toStdString();
    resetSendDates(db);

    QString current = onlyDigits(FirstCpf);
    int untouched = 0, replaced = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        const int signal = round % 2 ? SIGTERM : SIGKILL;
        SCOPED_TRACE(QString("round %1, %2").arg(round).arg(signal == SIGKILL ? "SIGKILL" : "SIGTERM").toStdString());
        const HostState before = stateOf(db);
        const QString next = current == onlyDigits(FirstCpf) ? SecondCpf : FirstCpf;

        QProcess cli;
        // The engine keeps process-shared locks in its lock folder, and a
        // process killed while holding one would leave it held for every later
        // process of the machine: each killed run gets a folder of its own
        // (only this test's process opens the database while it is not running).
        const QString locks = dir.file(QString("locks-%1").arg(round));
        QDir().mkpath(locks);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD_LOCK", locks);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(SAGRES_CLI_PATH), januaryArgs(demo, next));
        ASSERT_TRUE(cli.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(quint32(runMs + runMs / 4 + 1)));
        if (cli.state() == QProcess::Running)
            ::kill(cli.processId(), signal);
        ASSERT_TRUE(cli.waitForFinished(60000));
        if (signal == SIGTERM && cli.exitStatus() == QProcess::NormalExit) {
            EXPECT_TRUE(cli.exitCode() == 4 || cli.exitCode() == 1) << cli.exitCode();
        }

        // What the next run of the month does first.
        RunUnit::settleStagedSets(month, "1", stateOf(db).committedRun);
        EXPECT_TRUE(stagedSets(month).isEmpty()) << stagedSets(month).join(",").toStdString();

        QStringList cpfs;
        for (const QString &name : FileNames)
            cpfs << headerCpf(month + name);
        ASSERT_EQ(cpfs.count(cpfs.first()), 3) << "a mixed or incomplete set: " << cpfs.join(",").toStdString();
        const HostState after = stateOf(db);
        if (cpfs.first() == current) {
            ++untouched;
            EXPECT_EQ(after, before);
        } else {
            ++replaced;
            EXPECT_EQ(cpfs.first(), onlyDigits(next));
            EXPECT_NE(after.committedRun, before.committedRun);
            EXPECT_EQ(after.sendDates, QStringList{"2014-01-01"});
            EXPECT_EQ(after.reconciliation, countOf(month + FileNames[0], "ConciliacaoBancaria"));
            EXPECT_GT(after.reconciliation, 0);
            current = cpfs.first();
            resetSendDates(db);
        }
    }
    std::printf("%d runs interrupted before their end, %d ended first (a run takes %lld ms)\n", untouched, replaced,
                runMs);
    EXPECT_GT(untouched, 0);
}

// Two runs of the same month through a server: the second is refused at once,
// with its message, while the first holds the month; the first then ends with
// one set of records and one clean file.
TEST(AtomicRun, TwoRunsOfAMonthThroughTheServerDoNotInterleave)
{
    QString output;
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
    TestDir dir;
    QString error;
    const QString demo = DemoInstallation::copyThroughServer(dir.file("servidor"), &error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
    QDir().mkpath(demo + "/saida");
    const QString db = "localhost:" + demo + "/ARQ2014/ZELT2014.FDB";

    const DbSettings settings = DbSettings::fromEnvironment();
    Connections::Scoped holder("atomic-lock", db, settings);
    Connections::Scoped monitor("atomic-monitor", db, settings);
    ASSERT_TRUE(holder.isOpen()) << holder.error().toStdString();
    ASSERT_TRUE(monitor.isOpen()) << monitor.error().toStdString();
    // One expense card held by another user: the first run waits on it with
    // the month taken.
    ASSERT_TRUE(holder.db().transaction());
    QSqlQuery lock(holder.db());
    ASSERT_TRUE(lock.exec("UPDATE DESDIS SET DT_INSERIR = DT_INSERIR WHERE FICHA = (SELECT MIN(FICHA) FROM DESDIS)"));
    const auto waiting = [&monitor] { return statementWaiting(monitor.db(), "UPDATE DESDIS"); };

    QProcess first;
    first.start(QStringLiteral(SAGRES_CLI_PATH), januaryArgs(demo, FirstCpf));
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor(waiting, 60000)) << first.readAllStandardError().toStdString();

    QElapsedTimer clock;
    clock.start();
    const CliResult second = runCli(januaryArgs(demo, SecondCpf));
    const qint64 refusedMs = clock.elapsed();
    EXPECT_EQ(second.exitCode, 5) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("Outra exportação do mês 01/2014 da Entidade Contábil 1 está em andamento"))
        << second.err.toStdString();
    EXPECT_LT(refusedMs, 20000); // it never waits for the first run
    std::printf("second run refused after %lld ms\n", refusedMs);

    ASSERT_TRUE(holder.db().rollback());
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 1) << first.readAllStandardError().toStdString();

    const QString aux = demo + "/saida/1/CadastrosAuxiliares.xml";
    EXPECT_EQ(headerCpf(aux), onlyDigits(FirstCpf));
    const int lines = firstValue(monitor.db(), "SELECT COUNT(*) FROM SAGRES_CONCILIA WHERE REF = '01.2014' AND EMPRESA = 1").toInt();
    monitor.db().commit();
    EXPECT_GT(lines, 0);
    EXPECT_EQ(countOf(aux, "ConciliacaoBancaria"), lines);
    // Each line once: the numbers the file sends are those of one run.
    const QString text = QString::fromUtf8(readAll(aux));
    QStringList numbers;
    for (const QRegularExpressionMatch &m :
         QRegularExpression("<ConciliacaoBancaria>(?:(?!</ConciliacaoBancaria>).)*?<(?:aux:)?numeroSequencial>(\\d+)<",
                            QRegularExpression::DotMatchesEverythingOption)
             .globalMatch(text))
        numbers << m.captured(1);
    EXPECT_EQ(numbers.size(), lines);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    EXPECT_TRUE(stagedSets(demo + "/saida/1/").isEmpty());
}
