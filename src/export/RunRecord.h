#pragma once

#include <QString>

class ExportRun;
enum class RunOutcome;

// Writes MANIFEST.json of a run whose files are complete in its staging
// folder, so that it is placed, and replaced, with them. False with *error.
bool writeRunManifest(ExportRun &run, RunOutcome written, QString *error);

// The word the manifest records for an outcome.
QString manifestResult(RunOutcome outcome);
