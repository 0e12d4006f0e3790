#include <QDir>

#include <gtest/gtest.h>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"

namespace {

const QStringList &ExportedFiles = MonthFileNames;

// A whole export of the town hall for month, as an accountant runs it.
CliResult exportMonth(const QString &installation, int month)
{
    QDir().mkpath(installation + "/saida");
    return runCli(QStringList{"--ini-dir", installation, "--month", QString::number(month), "--entity", "1", "--out",
                              installation + "/saida", "--on-question", "continue"}
                  + cpfArguments());
}

} // namespace

// The host database usually sits on a server across a network. The demo
// municipality exported through a Firebird server on localhost gives, byte
// for byte, the three files and the error log the embedded engine gives for
// the same data; the server is started as scripts/run-tests.sh starts it.
TEST(ServerExport, AWholeMonthThroughLocalhostMatchesTheEmbeddedEngine)
{
    QString output;
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();

    TestDir dir;
    QString error;
    const QString embedded = DemoInstallation::copyInto(dir.file("embarcado"), &error);
    ASSERT_FALSE(embedded.isEmpty()) << error.toStdString();
    const QString server = DemoInstallation::copyThroughServer(dir.file("servidor"), &error);
    ASSERT_FALSE(server.isEmpty()) << error.toStdString();

    // Both databases are reached through the server.
    const CliResult summary = runCli({"--ini-dir", server, "--summary"});
    ASSERT_EQ(summary.exitCode, 0) << summary.err.toStdString();
    EXPECT_TRUE(summary.out.contains("Banco: localhost:" + server + "/ARQ2014/ZELT2014.FDB\n")) << summary.out.toStdString();
    EXPECT_TRUE(summary.out.contains("Banco PCASP: localhost:" + server + "/")) << summary.out.toStdString();

    // January: every register, the budget and the carried-over payables go
    // out, and the first reconciliation and suppliers are recorded.
    const CliResult local = exportMonth(embedded, 1);
    const CliResult remote = exportMonth(server, 1);
    // The demo's planted problems are logged: files written with errors.
    EXPECT_EQ(local.exitCode, 1) << local.err.toStdString();
    EXPECT_EQ(remote.exitCode, 1) << remote.err.toStdString();
    qsizetype written = 0;
    for (const QString &name : ExportedFiles) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray expected = readAll(embedded + "/saida/1/" + name);
        ASSERT_FALSE(expected.isEmpty());
        QString parseError;
        EXPECT_TRUE(parsesAsXml(expected, &parseError)) << parseError.toStdString();
        EXPECT_EQ(firstDifference(expected, readAll(server + "/saida/1/" + name)), "");
        written += expected.size();
    }
    EXPECT_GT(written, 50000); // the month's data, not only the envelopes
    const QByteArray log = readAll(embedded + "/LOG_ERROS.XML");
    EXPECT_FALSE(log.isEmpty());
    EXPECT_EQ(firstDifference(log, readAll(server + "/LOG_ERROS.XML")), "");
}
