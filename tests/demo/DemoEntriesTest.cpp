/*
 * Generates the demo municipality once per test and opens it through HostDatabase, as the program
 * does. It then writes the accounting-entries file for chosen months and entities under both
 * StatementPlan values, and checks that the two plans produce byte-identical files, error lines
 * and trace lines. writeEntries runs the export and reads the file back. It deletes the file
 * afterwards and flattens the run's error log and trace into strings so that two runs compare with
 * plain equality. SetUp must succeed before write is called, because write dereferences dm.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "config/HostEnvironment.h"
#include "demo/DemoGenerator.h"
#include "export/entries/LancamentosContabeis.h"

// The accounting-entries file of every month of the demo municipality,
// written with both statement plans.

namespace {

// One run's result, kept so that the runs of the two plans can be compared field by field.
struct Written {
    RunOutcome outcome = RunOutcome::Failed;
    QByteArray file;
    QStringList errors;
    QStringList trace;
};

// The entity a file is written for.
struct Entity {
    // Goes into ExportOptions::entityCode; the tests use "1", "2" and "5".
    const char *code;
    const char *unit;
    bool consolidated;
};
// The default entity: code 1, unit 101, consolidated. The first test uses it for all twelve
// months.
const Entity TownHall{"1", "101", true};

Written writeEntries(HostDatabase &dm, ScriptedDialogs &dialogs, const QString &out, int month, StatementPlan plan,
              const Entity &entity = TownHall)
{
    ExportRun run(dm, dialogs);
    // The run is given writeLancamentosContabeis explicitly as its accounting-entries writer.
    run.setAccountingEntriesWriter(writeLancamentosContabeis);
    ExportOptions o;
    o.month = month;
    // The trailing slash matters: the file is expected at out/<month>/LancamentosContabeis.xml,
    // which is the path read back below.
    o.outputFolder = out + "/";
    o.entityCode = entity.code;
    o.entityName = "PREFEITURA";
    o.unitCode = entity.unit;
    o.consolidated = entity.consolidated;
    o.cpfContador = TestCpfContador;
    o.cpfGestor = TestCpfGestor;
    o.statementPlan = plan;
    // The trace compared by the tests is read from run.trace() after the run.
    o.diagnostic = true;
    Written w;
    w.outcome = run.run(o);
    const QString path = out + "/" + QString::number(month) + "/LancamentosContabeis.xml";
    w.file = readAll(path);
    // Removing the file means the next run cannot pick up this run's copy. If it writes nothing it
    // reads back as empty, so the plan comparison cannot pass on a stale file.
    QFile::remove(path);
    w.errors = errorLines(run.errorLog().rows());
    // Each row becomes sequencia|balco|tiponaturezalancamento|valor|tipo|obs, with the value fixed
    // to two decimals: 1234.5 gives "1234.50". Field 4 (zero-based) is tipo, which the first test
    // collects.
    for (const TraceRow &t : run.trace().rows())
        w.trace << t.sequencia + "|" + t.balco + "|" + t.tiponaturezalancamento + "|" + QString::number(t.valor, 'f', 2)
                       + "|" + t.tipo + "|" + t.obs;
    return w;
}

// The demo municipality, opened as the program opens it.
class DemoEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // Generates at scale 1 into folder; on failure the error text is printed and the test
        // stops.
        ASSERT_TRUE(DemoGenerator().generate(folder, 1, &error)) << error.toStdString();
        // Built only after generation, because the environment points at the freshly generated
        // folder.
        dm = std::make_unique<HostDatabase>(HostEnvironment::withProgramFolder(folder), dialogs);
        ASSERT_TRUE(dm->create());
        QDir().mkpath(out);
    }

    Written write(int month, StatementPlan plan, const Entity &entity = TownHall)
    {
        return writeEntries(*dm, dialogs, out, month, plan, entity);
    }

    // Declared first: folder and out are initialised from dir in declaration order.
    TestDir dir;
    const QString folder = dir.file("demo");
    const QString out = dir.file("saida");
    ScriptedDialogs dialogs;
    std::unique_ptr<HostDatabase> dm;
};

} // namespace

TEST_F(DemoEntries, BothPlansWriteTheSameFilesAndEveryKindAppears)
{

    QSet<QString> elements, codes;
    // For each month the Set plan is written first, then PerEntry, both against the same open
    // database.
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        const Written set = write(month, StatementPlan::Set);
        const Written perEntry = write(month, StatementPlan::PerEntry);
        ASSERT_NE(set.outcome, RunOutcome::Failed) << dialogs.texts().join("\n").toStdString();
        ASSERT_FALSE(set.file.isEmpty());
        QString parseError;
        EXPECT_TRUE(parsesAsXml(set.file, &parseError)) << parseError.toStdString();
        EXPECT_TRUE(set.file == perEntry.file);
        EXPECT_EQ(set.errors, perEntry.errors);
        EXPECT_EQ(set.trace, perEntry.trace);
        // Each month must hold more than 100 items, so the comparison is not made on a near-empty
        // file.
        EXPECT_GT(set.file.count("<LancamentoContabilItem>"), 100);
        // Captures the local name of every cc:-prefixed start tag; the set collects them over all
        // twelve months.
        static const QRegularExpression element("<cc:(\\w+)>");
        for (auto it = element.globalMatch(QString::fromUtf8(set.file)); it.hasNext();)
            elements << it.next().captured(1);
        // Collects the tipo field of every trace line, such as "(3)", for the coverage check
        // below.
        for (const QString &t : set.trace)
            codes << t.section('|', 4, 4);
    }
    // Twenty-one elements: the generic one serves the codes "(0)" and "(21)".
    EXPECT_EQ(elements.size(), 21) << QStringList(elements.values()).join(",").toStdString();
    // Twenty-two codes, (0) through (21), must each appear at least once in the year's trace.
    for (int code = 0; code <= 21; ++code)
        EXPECT_TRUE(codes.contains(QString("(%1)").arg(code))) << code;
}

// The plans agree for the other kinds of entity too: the town hall alone, the
// chamber and the pension institute, in a month of each season and December.
TEST_F(DemoEntries, BothPlansAgreeForEveryKindOfEntity)
{
    // The town hall unconsolidated (1/101), then entities 2/102 and 5/103, both consolidated, each
    // in months 1, 5 and 12.
    for (const Entity &entity : {Entity{"1", "101", false}, Entity{"2", "102", true}, Entity{"5", "103", true}}) {
        for (int month : {1, 5, 12}) {
            SCOPED_TRACE(QString("entity %1%2, month %3")
                             .arg(entity.code, entity.consolidated ? " consolidated" : "")
                             .arg(month)
                             .toStdString());
            const Written set = write(month, StatementPlan::Set, entity);
            const Written perEntry = write(month, StatementPlan::PerEntry, entity);
            ASSERT_NE(set.outcome, RunOutcome::Failed) << dialogs.texts().join("\n").toStdString();
            // Only at least one item is required here, since these entities carry less data than
            // the consolidated town hall.
            ASSERT_GT(set.file.count("<LancamentoContabilItem>"), 0);
            EXPECT_TRUE(set.file == perEntry.file);
            EXPECT_EQ(set.errors, perEntry.errors);
            EXPECT_EQ(set.trace, perEntry.trace);
        }
    }
}
