#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class ServerWatch;

// One export run as a unit of work: what it changes in the host database and
// the files it writes stand or fall together, and no other run of the same
// month and entity can interleave with it, from this workstation or another.
//
// - The lock: a row of SAGRES_EXPORTACAO per (month, entity), written first
//   by the run's transaction and so held until it commits or rolls back; a
//   crash releases it with the transaction, and a run that fails leaves no
//   row it wrote. A second run finds it taken at once through a transaction
//   that never waits.
// - The transaction: every change of the run (send records, send dates, the
//   bank fields the checks fill) is made in it; the writers' own transactions
//   become savepoints inside it.
// - The files: written into a staging folder inside the month folder. When all
//   are complete a marker names them, the transaction commits (recording this
//   run's id in the lock row), and they are renamed over the previous set,
//   which moves to the month's anterior/ sub-folder as the new set is placed.
//   A run that starts finds what an interrupted one left: a set whose id the
//   database holds committed is put in place, any other is dropped.
class RunUnit {
public:
    explicit RunUnit(const QSqlDatabase &db);
    // Rolls back and drops the staging folder unless finish() succeeded.
    ~RunUnit();
    RunUnit(const RunUnit &) = delete;
    RunUnit &operator=(const RunUnit &) = delete;

    enum class Start { Started, Busy, Failed };
    // Takes the lock of (month, entity), opens the run's transaction and
    // settles what an interrupted run left in monthFolder. *error holds the
    // message for the user when the result is not Started.
    Start begin(int month, const QString &year, const QString &entity, const QString &monthFolder,
                const QString &user, QString *error);
    // Creates the month folder and the staging folder, proving that files can
    // be written there; false with *error.
    bool prepareFolders(QString *error);
    QString stagingFolder() const { return m_staging; }
    QString runId() const { return m_runId; }
    // The run of the same month and entity committed before this one; empty for the first.
    QString previousRunId() const { return m_previousRunId; }

    // The files are complete in the staging folder: records the set, commits
    // the transaction and puts the set in place of the previous one. The
    // names of `fileNames` the run did not write are removed from the month
    // folder (they belonged to the set being replaced) and given in *removed.
    // False with *error; when the commit itself failed and may have happened,
    // the staged set is kept for the next run to settle.
    bool finish(const QStringList &fileNames, QStringList *removed, QString *error);
    // Rolls back and drops what was staged.
    void abandon();

    // Used by the run for its wait limit and cancel.
    ServerWatch *watch() const { return m_watch.get(); }

    // Settles the staged sets of one month and entity left in monthFolder:
    // the one whose id is committedId is put in place, the others removed.
    static void settleStagedSets(const QString &monthFolder, const QString &entityKey, const QString &committedId);
    static QString entityKey(const QString &entity);
    static QString markerName() { return QStringLiteral(".completo"); }
    // The sub-folder of the month folder holding the set the last placed one replaced.
    static QString previousSetName() { return QStringLiteral("anterior"); }

private:
    QString reservationFailure(const QString &engineText) const;
    void dropStaging();

    QSqlDatabase m_db;
    int m_month = 0;
    QString m_year;
    QString m_entity;
    QString m_monthFolder;
    QString m_staging;
    QString m_runId;
    QString m_previousRunId;
    bool m_createdMonthFolder = false;
    bool m_inTransaction = false;
    bool m_finished = false;
    bool m_keepStaging = false;
    std::unique_ptr<ServerWatch> m_watch;
};
