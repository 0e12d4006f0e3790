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
#include "export/Pendencias.h"
#include "export/RunContext.h"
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

enum class RunOutcome {
    WrittenOk,         // "Arquivos Gerados Com Sucesso!"
    WrittenWithErrors, // files written, errors logged
    NothingToExport,   // "Nenhum Arquivo para Ser Exportado!"
    EndedByCheck,      // an input check or a consistency check ended the run
    Stopped,           // the user stopped it
    Failed,            // a database or file error
};

// The export run: the logic behind "Gerar Arquivos". It speaks to the user
// only through UserDialogs and the observer, so the window, the command line
// and the tests drive the same run.
class ExportRun final : public RunContext {
public:
    ExportRun(HostDatabase &dm, UserDialogs &dialogs, ExportObserver *observer = nullptr);
    ~ExportRun() override;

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
    void setWrittenFilesCheck(RunStepFn check) { m_writtenFilesCheck = std::move(check); }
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

    // What checks and writers see (RunContext).
    HostDatabase &dm() const override { return *m_dm; }
    std::shared_ptr<PcaspEngine> pcaspEngine() override;
    UserDialogs &dialogs() const override { return *m_dialogs; }
    RunState &state() override { return m_state; }
    const ExportOptions &options() const override { return m_options; }
    StatusList &status() override { return m_status; }
    SagresXmlWriter &xml() override { return m_xml; }
    PrestacaoContas header() const override;
    QString fileFolder() const override;
    QString tablesFolder() const override;
    CourtTables &courtTables() override;
    CourtTables &courtTablesToLoad() override { return m_courtTables; }
    void courtTablesLoaded() override { m_courtTablesLoaded = true; }
    void logError(int seq, const QString &tipo, const QString &id, const QString &erro,
                  const QString &solucao) override;
    void logReconciliation(const QString &sequencia, const QString &natureza, double valor, const QString &obs,
                           const QString &tipo, const QString &conta) override;
    void addPendencia(Pendencia pendencia) override;
    void addCheckSummary(Severity severity, const QString &message) override;
    QList<QSqlRecord> select(const QString &statement) override;
    std::unique_ptr<RowStream> stream(const QString &statement) override;
    void execute(const QString &statement) override;
    void setStatusLine(const QString &text) override;
    void stepProgress(int position, int total) override;
    int stepPosition() const override { return m_stepPosition; }
    void advanceOverall() override;
    void processEvents() override;
    void waitWindow(bool shown) override { m_observer->waitWindow(shown); }

    // What the front ends read after a run.
    const RunState &state() const { return m_state; }
    ErrorLog &errorLog() { return m_log; }
    TraceLog &trace() { return m_trace; }
    QString programFolder() const;
    // The consistency check that ended the last run; number 0 when none did.
    const ConsistencyCheck &endedBy() const { return m_endedBy; }
    // The field of the input check that ended the last run, if one did.
    InputField fieldAtFault() const;
    // The last run's findings against the previous run of the same month and entity, once
    // its checks ran; stored with the run when its files were placed.
    const QList<PendenciaEntry> &pendencias() const { return m_pendenciaEntries; }

    // The choices kept in "TCERRPARAM.ini".
    static QString paramFileName() { return QStringLiteral("TCERRPARAM.ini"); }
    // Loads them into options; false with *error when the folder cannot be resolved.
    bool loadSavedChoices(ExportOptions *options, QString *error) const;
    // The file the choices are kept in, where a front end may keep its own
    // (empty with *error when the folder cannot be resolved).
    QString choicesFile(QString *error) const;

    static constexpr int OverallSteps = 16;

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
    // Compares the run's findings with the previous run's; stores them in the unit when asked.
    void settlePendencias(bool store);
    void writeFile(const SagresFileFrame &frame, const QStringList &order);
    void info(const QString &text);
    bool saveChoices(const QString &path, QString *error) const;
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
    RunStepFn m_writtenFilesCheck;
    QList<ConsistencyCheck> m_checks;
    ConsistencyCheck m_endedBy;
    int m_checkRunning = 0;       // number of the check at work, 0 outside the checks
    int m_checkPendencias = 0;    // findings that check added
    QList<Pendencia> m_pendencias; // added by checks and the read-back
    QList<PendenciaEntry> m_pendenciaEntries;
    InputField m_inputAtFault = InputField::None;
    int m_overall = 0;
    int m_stepPosition = 0;
    bool m_anythingWritten = false; // ARQUIVOEXPORTAR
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

// "'x' não é um valor inteiro válido": what a code that is not a number gives.
QString invalidIntegerMessage(const QString &text);
