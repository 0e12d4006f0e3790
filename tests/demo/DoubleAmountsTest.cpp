/*
 * Checks that an export run against a host whose CONDIA_TCE amounts have been converted by the
 * doublePrecisionAmounts scripts writes the same month files and error log as the unconverted
 * demo. Three copies of the demo installation are made: one left as is for reference, and one per
 * statement plan, whose host database is converted and then checked through the system catalog
 * before any export runs. For months 3 and 12 the reference is exported with the "set" plan and
 * each converted copy with its own plan, and every file in MonthFileNames plus LOG_ERROS.XML is
 * compared byte by byte.
 */
#include <QDir>

#include <gtest/gtest.h>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "data/DbSettings.h"
#include "data/Sql.h"
#include "demo/DemoGenerator.h"

namespace {

// A reference to MonthFileNames, the per-month files compared under saida/<month>.
const QStringList &Written = MonthFileNames;

// Output always goes under installation/saida, which the comparisons read back. mkpath also
// succeeds when the directory already exists, so the second month's run on the same copy is
// unaffected.
CliResult exportMonth(const QString &installation, int month, const QString &plan)
{
    QDir().mkpath(installation + "/saida");
    return runCli(QStringList{"--ini-dir", installation, "--month", QString::number(month), "--entity", "1", "--out",
                              installation + "/saida", "--on-question", "continue", "--statement-plan", plan}
                  + cpfArguments());
}

} // namespace

// Some hosts keep the journal's amounts as DOUBLE PRECISION. The demo with its
// amounts so kept gives, with either statement plan, the files and the log the
// demo with NUMERIC amounts gives.
TEST(DoubleAmounts, BothPlansOnADoublePrecisionHostWriteTheExactHostsFiles)
{
    TestDir dir;
    QString error;
    // This copy keeps its amounts as shipped and is the reference every converted copy must match.
    const QString exact = DemoInstallation::copyInto(dir.file("numeric"), &error);
    ASSERT_FALSE(exact.isEmpty()) << error.toStdString();
    // QMap iterates in key order, so "per-entry" is exported and traced before "set".
    QMap<QString, QString> binary; // plan -> installation
    for (const QString plan : {"set", "per-entry"}) {
        binary[plan] = DemoInstallation::copyInto(dir.file("double-" + plan), &error);
        ASSERT_FALSE(binary[plan].isEmpty()) << error.toStdString();
        const QString db = DemoGenerator::hostDatabasePath(binary[plan]);
        for (const QString &script : doublePrecisionAmounts())
            TestDatabase::exec(db, script);
        Connections::Scoped c("doublecheck", db, DbSettings::fromEnvironment());
        ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
        Sql::Query q(c.db());
        // Confirms the scripts took effect: after them, exactly two CONDIA_TCE columns must have
        // field type 27.
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                           "R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'CONDIA_TCE' AND F.RDB$FIELD_TYPE = 27"));
        ASSERT_TRUE(q.next());
        ASSERT_EQ(q.value(0).toInt(), 2);
    }

    for (int month : {3, 12}) {
        SCOPED_TRACE(month);
        // The reference always uses the "set" plan. Exit code 1 is accepted as well as 0, since
        // the demo's planted problems can end a run with logged errors.
        const CliResult expected = exportMonth(exact, month, "set");
        ASSERT_TRUE(expected.exitCode == 0 || expected.exitCode == 1) << expected.err.toStdString();
        for (auto it = binary.cbegin(); it != binary.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const CliResult r = exportMonth(it.value(), month, it.key());
            EXPECT_EQ(r.exitCode, expected.exitCode) << r.err.toStdString();
            for (const QString &name : Written) {
                SCOPED_TRACE(name.toStdString());
                const QString file = "/saida/" + QString::number(month) + "/" + name;
                const QByteArray want = readAll(exact + file);
                // A non-empty reference file keeps an empty-versus-empty comparison from passing.
                ASSERT_FALSE(want.isEmpty());
                // firstDifference yields an empty string when the two byte arrays are equal, so
                // any mismatch shows up in the failure message.
                EXPECT_EQ(firstDifference(want, readAll(it.value() + file)), "");
            }
            // The log sits at the installation root rather than under saida/<month>, and is
            // compared after every run.
            EXPECT_EQ(firstDifference(readAll(exact + "/LOG_ERROS.XML"), readAll(it.value() + "/LOG_ERROS.XML")), "");
        }
    }
}
