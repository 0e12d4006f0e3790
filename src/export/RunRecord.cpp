/*
 * Records a finished run as a manifest. manifestResult maps an outcome to its word.
 * writeRunManifest fills a RunManifest from the run's options, state and error log, then
 * summarizes the run's file folder and writes the manifest there.
 */
#include "export/RunRecord.h"

#include "config/LaunchContract.h"
#include "data/HostDatabase.h"
#include "export/ExportRun.h"
#include "runs/Manifest.h"

QString manifestResult(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::WrittenOk:
        return QStringLiteral("written");
    case RunOutcome::WrittenWithErrors:
        return QStringLiteral("written-with-errors");
    case RunOutcome::NothingToExport:
        return QStringLiteral("nothing-to-export");
    case RunOutcome::EndedByCheck:
        return QStringLiteral("ended-by-check");
    case RunOutcome::Stopped:
        return QStringLiteral("stopped");
    case RunOutcome::Failed:
        // Failed falls through to the closing return, which also answers any value outside the
        // listed cases.
        break;
    }
    return QStringLiteral("failed");
}

bool writeRunManifest(ExportRun &run, RunOutcome written, QString *error)
{
    const ExportOptions &o = run.options();
    RunManifest m;
    m.programVersion = LaunchContract::programVersion();
    m.database = run.dm().hostDatabasePath();
    m.year = run.state().exercicio;
    m.month = o.month;
    m.entityCode = o.entityCode.trimmed();
    m.entityName = o.entityName;
    m.unitCode = o.unitCode.trimmed();
    m.consolidated = o.consolidated;
    // Only PerEntry is recorded as "per-entry"; any other plan is "set".
    m.statementPlan = o.statementPlan == StatementPlan::PerEntry ? QStringLiteral("per-entry") : QStringLiteral("set");
    m.cpfContador = o.cpfContador;
    m.cpfGestor = o.cpfGestor;
    m.user = o.user;
    m.started = run.startedAt();
    m.ended = QDateTime::currentDateTimeUtc();
    m.result = manifestResult(written);
    m.errorsLogged = int(run.errorLog().rows().size());
    const QString folder = run.fileFolder();
    // The manifest is written only if summarizing the folder succeeds, since && stops at the first
    // false.
    return m.summarizeFolder(folder, ExportRun::fileNames(), error) && m.write(folder, error);
}
