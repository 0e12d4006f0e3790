#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The module's own tables in the host database. They are made by a versioned
// step of their own, run when the program starts (HostDatabase::create) or by
// `sagres-export --prepare-host`, never inside an export run: each statement
// is committed on its own, and the step is safe to repeat after an
// interruption at any point. The version reached is recorded in the host
// (SAGRES_ESQUEMA, one row per version applied).
namespace ModuleSchema {

// The version this program needs; a later one (a newer program ran) serves too.
constexpr int CurrentVersion = 2;

QString versionTable();
// The table holding the export runs' locks and their last committed run.
QString exportTable();
// The findings of each run, and the users' justifications of findings.
QString pendenciaTable();
QString pendenciaJustificationTable();

struct Report {
    bool ok = false;
    int before = 0;   // the version the host held
    int after = 0;    // the version it holds now
    QStringList done; // what the step did, in the user's words
    QString error;    // when not ok: what failed, why, and what to do
};

// Brings the host up to CurrentVersion; a wait on another workstation's
// lock ends after lockTimeoutSeconds.
Report prepare(const QSqlDatabase &db, int lockTimeoutSeconds);

// The version the host holds (0: none yet); -1 with *error when it cannot be read.
int version(const QSqlDatabase &db, QString *error);

// Empty when the host holds CurrentVersion or later; else the message that
// ends a run, with the cause and the fix.
QString notReadyMessage(const QSqlDatabase &db);

} // namespace ModuleSchema
