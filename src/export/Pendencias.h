#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "base/Pendencia.h"

struct ErrorRow;

// Where a finding stands against the previous run of the same month and entity.
enum class PendenciaState { Nova, Continua, Resolvida };

QString pendenciaStateText(PendenciaState state); // "nova", "continua", "resolvida"
PendenciaState pendenciaStateOf(const QString &text);

// A user's word that a finding is right as it is.
struct Justificativa {
    QString note;
    QString user;
    QDateTime when;
    QString fingerprint; // of the finding as it was justified
    bool active = true;  // false: taken back
};

// One finding of a run as the pendências list shows it.
struct PendenciaEntry {
    Pendencia pendencia;
    PendenciaState state = PendenciaState::Nova;
    bool justified = false; // out of the count while its record stays as justified
    Justificativa justificativa;
};

// The error log's rows as findings, each with its rule code ("E" and the
// SEQ) and, where the row's kind names one, the host record its ID keys.
// Rows of skipSeq are left out (the read-back's, taken whole from the validator).
QList<Pendencia> pendenciasOfLog(const QList<ErrorRow> &rows, int skipSeq);

// What a finding says of its record: a justification stands while it is the same.
QString pendenciaFingerprint(const Pendencia &p);
// The identity as stored (a hash: identities can be longer than a column).
QString storedIdentity(const Pendencia &p);

// This run's findings against the previous run's (those still present there):
// the same identity "continua", a new one "nova", one gone "resolvida". One
// entry per identity: repeated findings of one rule and record are one.
QList<PendenciaEntry> comparePendencias(const QList<Pendencia> &current, const QList<PendenciaEntry> &previous,
                                        const QHash<QString, Justificativa> &justificativas);

// The findings that count: not resolved and not justified.
int openCount(const QList<PendenciaEntry> &entries);

// The columns of the pendências list as a spreadsheet shows it, and the rows
// of a month's entries (amounts with a decimal comma).
QStringList pendenciaColumns();
QList<QStringList> pendenciaRows(int month, const QList<PendenciaEntry> &entries);

// The module's tables of findings (SAGRES_PENDENCIA, one row per finding per
// run, never deleted; SAGRES_PENDENCIA_JUSTIFICADA, one row per word given).
namespace PendenciaStore {

QString table();
QString justificationTable();

// The findings a committed run stored, resolved ones left out.
bool ofRun(const QSqlDatabase &db, const QString &runId, QList<PendenciaEntry> *into, QString *error);
// The justifications of an entity, the latest word for each identity.
bool justificativas(const QSqlDatabase &db, const QString &entityKey, QHash<QString, Justificativa> *into,
                    QString *error);
// Stores a run's compared findings; inside the caller's transaction.
bool save(const QSqlDatabase &db, const QString &runId, int month, const QString &entityKey, const QString &user,
          const QList<PendenciaEntry> &entries, QString *error);
// Records a justification (active) or takes one back, committed on its own.
bool justify(const QSqlDatabase &db, const QString &entityKey, const Pendencia &p, const QString &note,
             const QString &user, bool active, QString *error);

// One stored run of a month, for the history.
struct RunFindings {
    QString runId;
    QDateTime when;
    QString user;
    QList<PendenciaEntry> entries;
};
// Every run of the month and entity that stored findings, oldest first.
bool history(const QSqlDatabase &db, int month, const QString &entityKey, QList<RunFindings> *into, QString *error);

} // namespace PendenciaStore
