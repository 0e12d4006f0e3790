#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "base/Pendencia.h"
#include "base/RunFailure.h"
#include "base/UserDialogs.h"
#include "court/CourtTables.h"
#include "data/Sql.h"
#include "export/RunState.h"
#include "export/SagresXml.h"
#include "export/StatusList.h"

class HostDatabase;
class PcaspEngine;
class RunContext;

// How the accounting-entries file reads its items: one statement per kind
// for the whole month, merged in entry order (the default), or one statement
// per entry and kind, kept as the reference the other must match byte for byte.
enum class StatementPlan { Set, PerEntry };

// What the user chose in the export window (or on the command line).
struct ExportOptions {
    int month = 0;             // 1 to 12; 0 when none was chosen
    QString outputFolder;      // as typed, ending with a separator
    QString entityCode;        // as typed
    QString entityName;        // set by the entity search
    QString unitCode;          // managing-unit code
    QString cpfContador;       // as the masked field shows it
    QString cpfGestor;
    bool consolidated = true;  // "Exportar Dados Consolidados"
    bool diagnostic = false;
    QString user;              // who runs it, recorded with the run's lock
    StatementPlan statementPlan = StatementPlan::Set;
};

enum class CheckOutcome { Continue, EndRun };

// The field of the export's form a failed input check is about, so that a
// front end can put the user there.
enum class InputField { None, Month, Entity, Folder, CpfContador, CpfGestor };

// A consistency check, run in the order of its number; those numbered 13 and
// above run after the entity condition has been built.
struct ConsistencyCheck {
    int number = 0;
    QString name;
    std::function<CheckOutcome(RunContext &)> run;
    InputField field = InputField::None; // what the user fixes when it ends the run
};

// A writer of one element (or of the accounting-entries file): true when it
// wrote or recorded anything, which is how the run tells a month with nothing
// to send from one with data.
using ElementWriterFn = std::function<bool(RunContext &)>;
// A step of the run that only reads and logs, such as the read-back of the files.
using RunStepFn = std::function<void(RunContext &)>;

// A forward-only result read as it is fetched: rows are never held, so the
// size of a month costs no memory. A database error ends the run.
class RowStream {
public:
    explicit RowStream(const QSqlDatabase &db) : m_q(db) {}
    // With SAGRES_SQL_TRACE set, prints what the statement cost: execution,
    // fetching and rows.
    ~RowStream();
    // False at the end; throws RunFailure when fetching fails.
    bool next();
    QVariant value(int index) const { return m_q.value(index); }
    // Position of a column of the statement, -1 when absent.
    int indexOf(const QString &name) const { return m_record.indexOf(name); }
    int columnCount() const { return m_record.count(); }
    QString columnName(int index) const { return m_record.fieldName(index); }

private:
    friend class ExportRun;
    Sql::Query m_q;
    QSqlRecord m_record;
    // Kept only while tracing.
    QString m_traceName;
    qint64 m_execNs = 0;
    qint64 m_fetchNs = 0;
    qint64 m_rows = 0;
};

// What the checks and the writers see of a run: its statements, the error
// log, the status list and progress, the run's dates and entity condition,
// the user's dialogs and the file being written. How the run is put together
// (its unit, writers, stop paths, the front end's state) stays out of reach.
class RunContext {
public:
    virtual ~RunContext() = default;

    // The three files a run may write, in their order.
    static QStringList fileNames();

    virtual HostDatabase &dm() const = 0;
    // The PCASP engine of the run's data module, made at its first use;
    // null after its failure has been shown.
    virtual std::shared_ptr<PcaspEngine> pcaspEngine() = 0;
    virtual UserDialogs &dialogs() const = 0;
    virtual RunState &state() = 0;
    virtual const ExportOptions &options() const = 0;
    virtual StatusList &status() = 0;
    virtual SagresXmlWriter &xml() = 0;
    // The PrestacaoContas values of this run.
    virtual PrestacaoContas header() const = 0;
    // Where the run writes its files until they replace the month's previous
    // set (the month folder itself outside a run).
    virtual QString fileFolder() const = 0;
    // The tables folder ("TD"); a folder that cannot be resolved ends the run.
    virtual QString tablesFolder() const = 0;
    // The court code tables of the tables folder, loaded at the first use in
    // a run; a file present but unreadable ends the run (RunFailure).
    virtual CourtTables &courtTables() = 0;
    // The same tables for the check that loads them file by file; once it
    // calls courtTablesLoaded(), courtTables() does not read them again.
    virtual CourtTables &courtTablesToLoad() = 0;
    virtual void courtTablesLoaded() = 0;

    // Host: ESCREVE_ERRO
    virtual void logError(int seq, const QString &tipo, const QString &id, const QString &erro,
                          const QString &solucao) = 0;
    // A finding for the pendências list beyond the error log's rows: a
    // check's records, the read-back's findings. A check's code and source
    // are filled in when left empty.
    virtual void addPendencia(Pendencia pendencia) = 0;
    // The running check's message as its finding, unless it named its records.
    virtual void addCheckSummary(Severity severity, const QString &message) = 0;
    // Host: SALVA_LOG
    virtual void logReconciliation(const QString &sequencia, const QString &natureza, double valor,
                                   const QString &obs, const QString &tipo, const QString &conta) = 0;

    // The statement's rows; amounts of exact columns (NUMERIC, DECIMAL) come
    // as their decimal text, so that every digit the host holds reaches the
    // files, the log and the reports (Sql::Query::setExactDecimals).
    virtual QList<QSqlRecord> select(const QString &statement) = 0;
    // The statement's rows one at a time, as they arrive, amounts as select()
    // gives them; several streams may be open at once and merged.
    virtual std::unique_ptr<RowStream> stream(const QString &statement) = 0;
    // A command (UPDATE, DELETE) on the host connection; failure ends the run.
    virtual void execute(const QString &statement) = 0;

    virtual void setStatusLine(const QString &text) = 0;
    virtual void stepProgress(int position, int total) = 0;
    // Where the upper bar (GParte) stands: the last position given.
    virtual int stepPosition() const = 0;
    virtual void advanceOverall() = 0;
    // Lets the front end breathe and a stop request be seen (state().stopping).
    virtual void processEvents() = 0;
    // The wait window around a long check.
    virtual void waitWindow(bool shown) = 0;
};
