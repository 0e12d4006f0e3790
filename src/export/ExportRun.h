#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "court/CourtTables.h"
#include "export/ElementWriter.h"
#include "export/ErrorLog.h"
#include "export/ExportObserver.h"
#include "export/RunState.h"
#include "export/SagresXml.h"
#include "export/StatusList.h"

#include "data/Sql.h"

class PcaspEngine;
class PcaspEngineFactory;
class RunStopPath;

class RunUnit;
class HostDatabase;
class UserDialogs;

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

enum class RunOutcome {
    WrittenOk,         // "Arquivos Gerados Com Sucesso!"
    WrittenWithErrors, // files written, errors logged
    NothingToExport,   // "Nenhum Arquivo para Ser Exportado!"
    EndedByCheck,      // an input check or a consistency check ended the run
    Stopped,           // the user stopped it
    Failed,            // a database or file error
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
    std::function<CheckOutcome(ExportRun &)> run;
    InputField field = InputField::None; // what the user fixes when it ends the run
};

using ElementWriterFn = std::function<void(ExportRun &)>;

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

// The export run: the logic behind "Gerar Arquivos". It speaks to the user
// only through UserDialogs and the observer, so the window, the command line
// and the tests drive the same run.
class ExportRun {
public:
    ExportRun(HostDatabase &dm, UserDialogs &dialogs, ExportObserver *observer = nullptr);
    ~ExportRun();

    // The order of the elements in their files: the one place it is kept.
    static QStringList auxiliaryWriterOrder();
    static QStringList commitmentWriterOrder();
    // The writer of the element name, which must be one of the orders above
    // (std::invalid_argument otherwise). An element with no writer
    // registered is not written, as in tests that need only a few.
    void registerWriter(const QString &name, ElementWriterFn writer);
    // Replaces the frame-only accounting-entries file by its real writer.
    void setAccountingEntriesWriter(ElementWriterFn writer);
    // Reads the three files once written, before the log is saved.
    void setWrittenFilesCheck(ElementWriterFn check) { m_writtenFilesCheck = std::move(check); }
    void setChecks(QList<ConsistencyCheck> checks);
    const QList<ConsistencyCheck> &checks() const { return m_checks; }

    RunOutcome run(const ExportOptions &options);
    // "Cancelar", from any thread: takes effect at the run's next look at the
    // flag; from another thread it also ends the statement the run waits on.
    void requestStop();
    // A stop asked for and not yet seen by the run.
    bool stopRequested() const { return m_stopRequested.load(); }
    // Drops a stop asked for before the next run starts.
    void clearStopRequest() { m_stopRequested = false; }
    // The data module, dialogs and observer of the next run: a front end that
    // runs the export on a thread of its own gives it that thread's
    // connections and proxies of its own dialogs and observer.
    void attach(HostDatabase &dm, UserDialogs &dialogs, ExportObserver *observer);
    // The front end's way for a signal to stop this run (RunStopPath::stop
    // from any thread: the statement the run waits on ends at the server, so
    // that the stop is seen within a second). Without one, only requestStop().
    void setStopPath(RunStopPath *path) { m_stopPath = path; }
    bool isRunning() const { return m_running.load(); }

    // State and services for checks and writers.
    HostDatabase &dm() const { return *m_dm; }
    // The PCASP engine of the attached data module, made at its first use;
    // null after its failure has been shown.
    std::shared_ptr<PcaspEngine> pcaspEngine();
    UserDialogs &dialogs() const { return *m_dialogs; }
    RunState &state() { return m_state; }
    const ExportOptions &options() const { return m_options; }
    StatusList &status() { return m_status; }
    ErrorLog &errorLog() { return m_log; }
    TraceLog &trace() { return m_trace; }
    SagresXmlWriter &xml() { return m_xml; }
    // Where the run writes its files until they replace the month's previous
    // set (the month folder itself outside a run).
    QString fileFolder() const;
    // The three files a run may write, in their order.
    static QStringList fileNames();
    // The court code tables of the tables folder, loaded at the first use in
    // a run; a file present but unreadable ends the run (RunFailure).
    CourtTables &courtTables();
    // The same tables for the check that loads them file by file; once it
    // calls courtTablesLoaded(), courtTables() does not read them again.
    CourtTables &courtTablesToLoad() { return m_courtTables; }
    void courtTablesLoaded() { m_courtTablesLoaded = true; }
    // The consistency check that ended the last run; number 0 when none did.
    const ConsistencyCheck &endedBy() const { return m_endedBy; }
    // The field of the input check that ended the last run, if one did.
    InputField fieldAtFault() const;
    // The wait window around a long check.
    void waitWindow(bool shown) { m_observer->waitWindow(shown); }
    // The tables folder ("TD"); a folder that cannot be resolved ends the run.
    QString tablesFolder() const;
    QString programFolder() const;

    // Host: ESCREVE_ERRO
    void logError(int seq, const QString &tipo, const QString &id, const QString &erro, const QString &solucao);
    // Host: SALVA_LOG
    void logReconciliation(const QString &sequencia, const QString &natureza, double valor, const QString &obs,
                           const QString &tipo, const QString &conta);
    // The statement's rows; amounts of exact columns (NUMERIC, DECIMAL) come
    // as their decimal text, so that every digit the host holds reaches the
    // files, the log and the reports (Sql::Query::setExactDecimals).
    QList<QSqlRecord> select(const QString &statement);
    // The statement's rows one at a time, as they arrive, amounts as select()
    // gives them; several streams may be open at once and merged.
    std::unique_ptr<RowStream> stream(const QString &statement);
    // A command (UPDATE, DELETE) on the host connection; failure ends the run.
    void execute(const QString &statement);

    void setStatusLine(const QString &text);
    void stepProgress(int position, int total);
    // Where the upper bar (GParte) stands: the last position given.
    int stepPosition() const { return m_stepPosition; }
    void advanceOverall();
    void processEvents();

    // Divider between status list and error log, in percent of the list.
    int errorLogPosition() const { return m_dividerPercent; }

    // The choices kept in "TCERRPARAM.ini".
    static QString paramFileName() { return QStringLiteral("TCERRPARAM.ini"); }
    // Loads them into options; false with *error when the folder cannot be resolved.
    bool loadSavedChoices(ExportOptions *options, QString *error) const;
    bool savePanelPosition(int percent, QString *error) const;

    static constexpr int OverallSteps = 16;

    // The PrestacaoContas values of this run.
    PrestacaoContas header() const;
    // When the last run began (UTC).
    QDateTime startedAt() const { return m_startedAt; }

private:
    bool prepare();
    bool inputChecks();
    bool startUnit();
    RunOutcome finishUnit(RunOutcome written);
    RunOutcome failure(const QString &message);
    bool runChecks(bool afterEntityCondition);
    bool buildEntityCondition();
    RunOutcome writingPhase();
    void writeFile(const SagresFileFrame &frame, const QStringList &order);
    void info(const QString &text);
    QString paramPath(QString *error) const;
    bool saveChoices(const QString &path, QString *error) const;
    QString storedErrorLogPosition() const;
    void closing();
    void releaseStopPaths();

    HostDatabase *m_dm;
    std::unique_ptr<PcaspEngineFactory> m_pcasp;
    RunStopPath *m_stopPath = nullptr;
    // "Cancelar" from another thread goes the same way, whatever the front end.
    std::unique_ptr<RunStopPath> m_ownStopPath;
    UserDialogs *m_dialogs;
    ExportObserver m_nullObserver;
    ExportObserver *m_observer;
    ExportOptions m_options;
    RunState m_state;
    StatusList m_status;
    ErrorLog m_log;
    TraceLog m_trace;
    SagresXmlWriter m_xml;
    CourtTables m_courtTables;
    bool m_courtTablesLoaded = false;
    QHash<QString, ElementWriterFn> m_writers;
    ElementWriterFn m_entriesWriter;
    ElementWriterFn m_writtenFilesCheck;
    QList<ConsistencyCheck> m_checks;
    ConsistencyCheck m_endedBy;
    InputField m_inputAtFault = InputField::None;
    int m_overall = 0;
    int m_stepPosition = 0;
    int m_dividerPercent = 100;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::thread::id m_runThread;
    std::unique_ptr<RunUnit> m_unit;
    QDateTime m_startedAt;
};

// A CPF as the field's mask "000.000.000-00" shows it, with "_" for each digit
// not typed: the form kept in TCERRPARAM.ini, so that the field shows it again
// as it was (an empty field is "___.___.___-__", never "..-"). A value already
// in the mask's shape keeps its blanks where they are; any other value has
// its digits placed in order.
QString cpfAsMaskShows(const QString &typed);

// Where the divider goes after a run with errors, from the PNLERRO kept: the
// position the user left it at, unless that is empty, not a percentage, "99",
// or a position that hides the log (the window keeps 100 when it is closed
// with the log hidden); then 70 %, so the log the user is told to look at shows.
int errorLogPositionAfterErrors(const QString &stored);

// "'x' não é um valor inteiro válido": what a code that is not a number gives.
QString invalidIntegerMessage(const QString &text);
bool isDigits(const QString &text);
