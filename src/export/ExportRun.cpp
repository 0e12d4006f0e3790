/*
 * Drives one export run from first step to last. run() resets the per-run state and then goes
 * through prepare(), the input checks, startUnit(), the consistency checks and writingPhase().
 * finishUnit() then commits the files. The consistency checks run in two passes, split at check
 * number 13, with buildEntityCondition() between them. The writers, checks and front end all reach
 * the run through the RunContext methods. A stop or a failure anywhere below run() is thrown as
 * RunStopped or RunFailure, and run() maps it to an outcome. After that, run() releases the stop
 * paths, drops the unit and resets the screen.
 */
#include "export/ExportRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "config/IniFile.h"
#include "config/PathResolver.h"
#include "data/DatabaseFailure.h"
#include "data/FirebirdTransactions.h"
#include "data/ServerWatch.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "export/RunStopPath.h"
#include "export/RunUnit.h"
#include "pcasp/PcaspEngineFactory.h"
#include "court/ValueForms.h"
#include "runs/Manifest.h"
#include "export/RunRecord.h"
#include "export/ExportValidation.h"

namespace {

// Title of the dialogs about the user's own input and choices, as opposed to database and file
// errors.
const QString Atencao = QStringLiteral("Atenção");

} // namespace

// m_status is built with m_observer, which is declared before it, so a null observer becomes the
// do-nothing m_nullObserver for the status list too.
ExportRun::ExportRun(HostDatabase &dm, UserDialogs &dialogs, ExportObserver *observer)
    : m_dm(&dm), m_ownStopPath(std::make_unique<RunStopPath>()), m_dialogs(&dialogs),
      m_observer(observer ? observer : &m_nullObserver), m_status(m_observer)
{
}

// The factory is made on first use and kept, so each run after the first reuses it. A null engine
// is taken by startUnit() as a failure the factory has already shown.
std::shared_ptr<PcaspEngine> ExportRun::pcaspEngine()
{
    if (!m_pcasp)
        m_pcasp = std::make_unique<PcaspEngineFactory>(*m_dm);
    return m_pcasp->engine();
}

void ExportRun::attach(HostDatabase &dm, UserDialogs &dialogs, ExportObserver *observer)
{
    // The engine reads through the data module it was made with.
    if (m_dm != &dm)
        m_pcasp.reset();
    // m_status is pointed at the new observer as well, so status rows reach the same front end as
    // the rest.
    m_dm = &dm;
    m_dialogs = &dialogs;
    m_observer = observer ? observer : &m_nullObserver;
    m_status.setObserver(m_observer);
}

ExportRun::~ExportRun()
{
    releaseStopPaths();
}

// The own path always exists; the front end's path is released only when one was set. Called at
// the end of each run and again from the destructor.
void ExportRun::releaseStopPaths()
{
    m_ownStopPath->release(this);
    if (m_stopPath)
        m_stopPath->release(this);
}

// While a unit with a staging folder is open, files go there; otherwise, and before startUnit(),
// they go to the month folder.
QString ExportRun::fileFolder() const
{
    return m_unit && !m_unit->stagingFolder().isEmpty() ? m_unit->stagingFolder() : m_state.runFolder;
}

QStringList ExportRun::auxiliaryWriterOrder()
{
    return {QStringLiteral("Orcamento"),       QStringLiteral("UnidadeOrcamentaria"), QStringLiteral("Programas"),
            QStringLiteral("Acao"),            QStringLiteral("CadastroContas"),      QStringLiteral("Decretos"),
            QStringLiteral("ConciliacaoBancaria"), QStringLiteral("Fornecedores"),    QStringLiteral("AgentePolitico"),
            QStringLiteral("Ordenador"),       QStringLiteral("Gestor")};
}

QStringList ExportRun::commitmentWriterOrder()
{
    return {QStringLiteral("Empenhos"), QStringLiteral("Retencao"), QStringLiteral("RestosInscritos"),
            QStringLiteral("RetencaoRestos")};
}

// Both orders are checked, so a name in neither throws before anything is stored. Registering the
// same name again replaces the earlier writer.
void ExportRun::registerWriter(const QString &name, ElementWriterFn writer)
{
    if (!auxiliaryWriterOrder().contains(name) && !commitmentWriterOrder().contains(name))
        throw std::invalid_argument("no element of the files is named " + name.toStdString());
    m_writers.insert(name, std::move(writer));
}

void ExportRun::setAccountingEntriesWriter(ElementWriterFn writer)
{
    m_entriesWriter = std::move(writer);
}

// Stable sort: checks with equal numbers keep the order they were given in. runChecks() relies on
// the numbers to choose each check's pass.
void ExportRun::setChecks(QList<ConsistencyCheck> checks)
{
    std::stable_sort(checks.begin(), checks.end(),
                     [](const ConsistencyCheck &a, const ConsistencyCheck &b) { return a.number < b.number; });
    m_checks = std::move(checks);
}

QString ExportRun::programFolder() const
{
    return m_dm->environment().programFolder;
}

void ExportRun::logError(int seq, const QString &tipo, const QString &id, const QString &erro,
                         const QString &solucao)
{
    // Only an appended row tells the observer, so a repeated SEQ and ID changes neither the log
    // nor the screen.
    if (m_log.logError(seq, tipo, id, erro, solucao))
        m_observer->errorLogChanged();
}

void ExportRun::logReconciliation(const QString &sequencia, const QString &natureza, double valor, const QString &obs,
                                  const QString &tipo, const QString &conta)
{
    m_trace.logReconciliation(sequencia, natureza, valor, obs, tipo, conta);
}

QString ExportRun::tablesFolder() const
{
    const PathResult td = resolvePath(m_dm->environment(), QStringLiteral("TD"));
    // Thrown as RunFailure, so an unresolved "TD" folder ends the run through failure() with the
    // resolver's message.
    if (!td.ok())
        throw RunFailure{td.error};
    return td.path;
}

CourtTables &ExportRun::courtTables()
{
    // Loaded at most once per run, because run() clears the flag. A check can fill the tables
    // itself through courtTablesToLoad() and courtTablesLoaded(), and then no loading happens
    // here.
    if (!m_courtTablesLoaded) {
        QString error;
        if (!m_courtTables.loadAll(tablesFolder(), &error))
            throw RunFailure{error};
        m_courtTablesLoaded = true;
    }
    return m_courtTables;
}

void ExportRun::setStatusLine(const QString &text)
{
    m_observer->statusLine(text);
}

void ExportRun::stepProgress(int position, int total)
{
    // Kept so that stepPosition() can tell a writer where the upper bar stands.
    m_stepPosition = position;
    m_observer->stepProgress(position, total);
}

void ExportRun::advanceOverall()
{
    // Counts up without a bound; run(), writingPhase() and closing() put it back to 0 of
    // OverallSteps.
    ++m_overall;
    m_observer->overallProgress(m_overall, OverallSteps);
}

void ExportRun::processEvents()
{
    // The observer's events run first, then the dialogs'. The flag is exchanged, so each stop
    // request turns into m_state.stopping only once.
    m_observer->processEvents();
    m_dialogs->processEvents();
    // A stop asked for from another thread is seen here, once.
    if (m_stopRequested.exchange(false))
        m_state.stopping = true;
    // A writer that logs a failed write and goes on must not meet the same
    // lock again row after row.
    if (m_unit && m_unit->watch() && m_unit->watch()->timedOut())
        throw RunFailure{QString()};
}

// On the run's own thread the stop is set at once. From anywhere else only the atomic flag is set,
// plus the server-side stop while a run is going. run() does not clear the flag, so a request made
// between runs is seen at the next run's first processEvents() unless clearStopRequest() drops it.
void ExportRun::requestStop()
{
    if (std::this_thread::get_id() == m_runThread) {
        m_state.stopping = true;
        return;
    }
    m_stopRequested = true;
    // The run may be waiting on the server, where it would not see the flag.
    if (m_running)
        m_ownStopPath->stop();
}

void ExportRun::info(const QString &text)
{
    m_dialogs->message(Atencao, text, UserDialogs::Icon::Information);
}

// Every field a previous run left is reset here, so one ExportRun object can run many times.
RunOutcome ExportRun::run(const ExportOptions &options)
{
    m_options = options;
    m_state = RunState();
    m_state.exercicio = m_dm->exercicio();
    m_state.month = options.month;
    m_overall = 0;
    m_log.clearFlag();
    m_trace.clear();
    m_trace.setEnabled(options.diagnostic);
    m_courtTables.clear();
    m_courtTablesLoaded = false;
    m_endedBy = ConsistencyCheck();
    m_inputAtFault = InputField::None;
    m_checkRunning = 0;
    m_pendencias.clear();
    m_pendenciaEntries.clear();
    m_runThread = std::this_thread::get_id();
    m_startedAt = QDateTime::currentDateTimeUtc();
    m_running = true;
    m_observer->runningChanged(true);

    // Stays EndedByCheck when the input checks or a consistency check end the run. Every other
    // path sets its own outcome.
    RunOutcome outcome = RunOutcome::EndedByCheck;
    // Shared by the two stop paths: the open XML file is dropped and the user is told the
    // operation was cancelled.
    const auto stopped = [this] {
        m_xml.cancel();
        m_dialogs->message(QStringLiteral("Gerando Arquivo"), QStringLiteral("Operação Cancelada pelo Usuário!"),
                          UserDialogs::Icon::Error);
        return RunOutcome::Stopped;
    };
    try {
        if (!prepare())
            outcome = RunOutcome::Failed;
        else if (inputChecks()) {
            // If runChecks(false) ends the run, buildEntityCondition() and the second pass never
            // run. Findings are still compared, without being stored.
            if (!startUnit())
                outcome = RunOutcome::Failed;
            else if (runChecks(false) && buildEntityCondition() && runChecks(true))
                outcome = finishUnit(writingPhase());
            else
                settlePendencias(false);
        }
    } catch (const RunStopped &) {
        outcome = stopped();
    } catch (const RunFailure &f) {
        // A stop cancels the statement the run waits on: its error is the
        // stop, which the front end may not have handed on yet.
        m_observer->processEvents();
        // Same exchange as in processEvents(): a stop that has only reached the flag still turns
        // the failure into a stop.
        if (m_stopRequested.exchange(false))
            m_state.stopping = true;
        outcome = m_state.stopping ? stopped() : failure(f.message);
    }
    // Whatever did not reach its end is rolled back and its files dropped.
    releaseStopPaths();
    // Dropped only after the catch, because failure() still reads the unit's watch and staging
    // folder to build its message.
    m_unit.reset();
    closing();
    return outcome;
}

// Causes are tried in a fixed order: lock timeout, lost connection, damaged database, then update
// conflict. Any other message is shown as it came. The wait limit is divided by 1000 for the text,
// so a limit counting 15000 reads as 15 seconds. " da tabela X" is added only when the watch names
// the table.
RunOutcome ExportRun::failure(const QString &message)
{
    m_xml.cancel();
    QString text = message;
    const ServerWatch *watch = m_unit ? m_unit->watch() : nullptr;
    if ((watch && watch->timedOut()) || Firebird::isLockTimeout(message)) {
        const QString table = watch ? watch->timedOutTable() : QString();
        text = QStringLiteral("A exportação esperou mais de %1 segundos por registros%2 que outra transação mantém "
                              "bloqueados (outro usuário ou outra estação alterando os mesmos dados).\rNada foi "
                              "gravado e os arquivos do mês não foram substituídos. Peça que as alterações em "
                              "andamento sejam concluídas e gere os arquivos novamente.")
                   .arg(qint64(watch ? watch->waitLimit().count() : 0) / 1000.0)
                   .arg(table.isEmpty() ? QString() : QStringLiteral(" da tabela ") + table);
    } else if (DatabaseFailure::classify(message) == DatabaseFailure::Cause::ConnectionLost) {
        text = DatabaseFailure::connectionLostMessage(message);
    } else if (DatabaseFailure::classify(message) == DatabaseFailure::Cause::Damaged) {
        text = DatabaseFailure::damagedMessage(m_dm->hostDatabasePath(), message);
    } else if (message.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)) {
        text = QStringLiteral("Outro usuário alterou durante a exportação os registros que ela grava. Nada foi "
                              "gravado e os arquivos do mês não foram substituídos: gere os arquivos novamente.\r")
               + message;
    }
    // The user knows the files by the folder they go to, not by where they wait.
    if (m_unit && !m_unit->stagingFolder().isEmpty())
        text.replace(QDir::toNativeSeparators(m_unit->stagingFolder()), QDir::toNativeSeparators(m_state.runFolder));
    m_dialogs->message(QStringLiteral("TCE-RR [SAGRES 2014]"), text, UserDialogs::Icon::Error);
    return RunOutcome::Failed;
}

bool ExportRun::startUnit()
{
    // For example, outputFolder "C:/Saida/", month 3 and separator "/" give "C:/Saida/3/".
    m_state.runFolder =
        m_options.outputFolder + QString::number(m_options.month) + m_dm->environment().clientSeparator;
    m_unit = std::make_unique<RunUnit>(m_dm->connection());
    QString error;
    switch (m_unit->begin(m_options.month, m_state.exercicio, m_options.entityCode, m_state.runFolder,
                          m_options.user, &error)) {
    // A busy unit gets a warning and a failed one an error. Both end the run as Failed with no
    // stop path held.
    case RunUnit::Start::Started:
        break;
    case RunUnit::Start::Busy:
        m_dialogs->message(Atencao, error, UserDialogs::Icon::Warning);
        return false;
    case RunUnit::Start::Failed:
        m_dialogs->message(QStringLiteral("TCE-RR [SAGRES 2014]"), error, UserDialogs::Icon::Error);
        return false;
    }
    // Held only once the unit has started, so both stop paths reach the unit's watch and share the
    // run's flag.
    m_ownStopPath->hold(this, m_unit->watch(), &m_stopRequested);
    if (m_stopPath)
        m_stopPath->hold(this, m_unit->watch(), &m_stopRequested);
    // What can fail before the first change is tried first: the folder the
    // files go to, and the PCASP database the entries file needs.
    if (!m_unit->prepareFolders(&error)) {
        m_dialogs->message(QStringLiteral("TCE-RR [SAGRES 2014]"), error, UserDialogs::Icon::Error);
        return false;
    }
    if (m_entriesWriter && !pcaspEngine())
        return false; // the engine's failure has been shown
    return true;
}

// A stopped writing phase returns without committing, so the unit is dropped uncommitted in run().
// EndedByCheck and Failed reach the switch's default and show nothing.
RunOutcome ExportRun::finishUnit(RunOutcome written)
{
    if (written == RunOutcome::Stopped)
        return written;
    // A stop asked for while the last file was written still comes before the commit.
    processEvents();
    if (m_state.stopping)
        throw RunStopped{};
    QStringList removed;
    QString error;
    // Findings are stored before the manifest and the commit, so a failure in either throws after
    // the store.
    settlePendencias(true);
    // The record of the run is staged with the files and stands or falls with them.
    if (!writeRunManifest(*this, written, &error))
        throw RunFailure{error};
    // The manifest's file name is listed with the written files so the unit places it with them.
    // The names of the previous run's files that go are returned in removed.
    if (!m_unit->finish(fileNames() << RunManifest::fileName(), &removed, &error))
        throw RunFailure{error};
    // The previous run's file of a name this run did not write went with its set.
    for (const QString &name : std::as_const(removed))
        m_status.addComplete(QStringLiteral("ARQUIVO ANTERIOR REMOVIDO"), name, QStringLiteral("3"));

    switch (written) {
    case RunOutcome::WrittenWithErrors:
        m_dialogs->message(QStringLiteral("Resultado..."),
                          QStringLiteral("Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!"),
                          UserDialogs::Icon::Warning);
        break;
    case RunOutcome::WrittenOk:
        m_dialogs->message(QStringLiteral("Resultado..."), QStringLiteral("Arquivos Gerados Com Sucesso!"),
                          UserDialogs::Icon::Information);
        break;
    case RunOutcome::NothingToExport:
        m_dialogs->message(QStringLiteral("Resultado"), QStringLiteral("Nenhum Arquivo para Ser Exportado!"),
                          UserDialogs::Icon::Warning);
        break;
    default:
        break;
    }
    return written;
}

// The choices are saved before anything else. The status list and error log are emptied and the
// observer told, so the grid is cleared even when the reset of LOG_ERROS.XML then fails.
bool ExportRun::prepare()
{
    QString error;
    const QString path = choicesFile(&error);
    if (path.isEmpty()) {
        m_dialogs->message(Atencao, error, UserDialogs::Icon::Error);
        return false;
    }
    if (!saveChoices(path, &error)) {
        m_dialogs->message(Atencao, error, UserDialogs::Icon::Error);
        return false;
    }
    m_status.clear();
    m_log.clear();
    m_observer->errorLogChanged();
    if (!m_log.reset(programFolder(), &error)) {
        m_dialogs->message(Atencao, error, UserDialogs::Icon::Error);
        return false;
    }
    return true;
}

// Checks numbered below 13 run in the first pass and those from 13 up in the second: check 12 runs
// before the entity condition, check 13 after it. The first check that returns EndRun is kept in
// m_endedBy, and the rest of its pass does not run.
bool ExportRun::runChecks(bool afterEntityCondition)
{
    for (const ConsistencyCheck &c : m_checks) {
        if ((c.number >= 13) != afterEntityCondition)
            continue;
        m_checkRunning = c.number;
        // Counted per check, so that addCheckSummary() knows whether this check has found anything
        // yet.
        m_checkPendencias = 0;
        const CheckOutcome outcome = c.run(*this);
        m_checkRunning = 0;
        if (outcome == CheckOutcome::EndRun) {
            m_endedBy = c;
            return false;
        }
    }
    return true;
}

// Inside a check an empty code becomes "C" plus the number on two digits, so check 7 gives "C07"
// and 13 gives "C13". Outside a check the finding is kept as given.
void ExportRun::addPendencia(Pendencia pendencia)
{
    if (m_checkRunning > 0) {
        if (pendencia.code.isEmpty())
            pendencia.code = QStringLiteral("C%1").arg(m_checkRunning, 2, 10, QLatin1Char('0'));
        pendencia.source = FindingSource::Check;
        ++m_checkPendencias;
    }
    m_pendencias << std::move(pendencia);
}

// A summary is added only inside a check that has no finding yet. It then counts as that check's
// finding, so a second summary in the same check is dropped.
void ExportRun::addCheckSummary(Severity severity, const QString &message)
{
    if (m_checkRunning == 0 || m_checkPendencias > 0)
        return;
    Pendencia p;
    p.severity = severity;
    p.message = message;
    addPendencia(p);
}

// The findings are this run's plus those made from the error log's rows. With no unit open,
// nothing previous or justified is read and nothing is stored, and the comparison runs against
// empty lists.
void ExportRun::settlePendencias(bool store)
{
    QList<Pendencia> found = m_pendencias;
    found << pendenciasOfLog(m_log.rows(), validate::ErrorLogSeq);
    QList<PendenciaEntry> previous;
    QHash<QString, Justificativa> justified;
    const QString entity = RunUnit::entityKey(m_options.entityCode);
    QString error;
    if (m_unit
        && (!PendenciaStore::ofRun(m_dm->connection(), m_unit->previousRunId(), &previous, &error)
            || !PendenciaStore::justificativas(m_dm->connection(), entity, &justified, &error)))
        throw RunFailure{QStringLiteral("Não foi possível ler as pendências da exportação anterior: ") + error};
    m_pendenciaEntries = comparePendencias(found, previous, justified);
    if (store && m_unit
        && !PendenciaStore::save(m_dm->connection(), m_unit->runId(), m_options.month, entity, m_options.user,
                                 m_pendenciaEntries, &error))
        throw RunFailure{QStringLiteral("Não foi possível gravar as pendências da exportação: ") + error};
}

// The CPFs go into the file as digits only, whatever mask the options hold them in.
PrestacaoContas ExportRun::header() const
{
    PrestacaoContas h;
    h.codigoUnidGestora = m_options.unitCode;
    h.nomeUnidGestora = m_options.entityName;
    h.cpfContador = onlyDigits(m_options.cpfContador);
    h.cpfGestor = onlyDigits(m_options.cpfGestor);
    h.anoReferencia = m_state.exercicio;
    h.mesReferencia = m_state.dates.monthText();
    return h;
}

RunOutcome ExportRun::writingPhase()
{
    const QString year = m_state.exercicio;
    // In January, DT_INSERIR on DESDIS and DESCON is set to the first day of the exercise.
    if (m_options.month == 1) {
        execute(QStringLiteral("UPDATE DESDIS SET DT_INSERIR = ") + Sql::quote(QStringLiteral("01.01.") + year));
        execute(QStringLiteral("UPDATE DESCON SET DT_INSERIR = ") + Sql::quote(QStringLiteral("01.01.") + year));
    }
    const QList<QSqlRecord> formato =
        select(QStringLiteral("SELECT COALESCE(FORMATO_EMP, 'P') AS \"FORMATO_EMP\" FROM CADCLI"));
    // An empty CADCLI gives "P" as well, the same as a null FORMATO_EMP.
    m_state.commitmentNumberForm = formato.isEmpty() ? QStringLiteral("P") : formato.first().value(0).toString().trimmed();

    m_anythingWritten = false;
    m_status.clear();
    stepProgress(0, 0);
    m_observer->statusLine(QString());
    // The log was emptied when the run began: a row here was logged by a
    // check (a bank-account save that failed) and must reach LOG_ERROS.XML.
    if (m_log.rows().isEmpty())
        m_log.clearFlag();
    m_state.stopping = false;
    m_state.zeros = QStringLiteral("000000");
    m_overall = 0;
    m_observer->overallProgress(0, OverallSteps);

    // The month folder was made, and proved writable, before the checks.
    processEvents();
    if (m_state.stopping) {
        m_dialogs->message(Atencao, QStringLiteral("Operação Cancelada!!"), UserDialogs::Icon::Information);
        return RunOutcome::Stopped;
    }

    QString error;
    // The trace folder is made and the old file removed, then an empty trace is saved before
    // writing starts, so a trace that cannot be saved ends the run before any file is written.
    if (m_trace.enabled()) {
        QDir().mkpath(QFileInfo(TraceLog::defaultPath()).path());
        QFile::remove(TraceLog::defaultPath());
        if (!m_trace.save(TraceLog::defaultPath(), &error))
            throw RunFailure{error};
    }

    // Files are written in this order: auxiliary records, accounting entries, commitments. A
    // registered entries writer makes its whole file itself; without one, only the frame of that
    // file is written.
    writeFile(SagresFileFrame::cadastrosAuxiliares(), auxiliaryWriterOrder());
    if (m_entriesWriter)
        m_anythingWritten |= m_entriesWriter(*this);
    else
        writeFile(SagresFileFrame::lancamentosContabeis(), {});
    writeFile(SagresFileFrame::empenhosERP(), commitmentWriterOrder());
    if (m_writtenFilesCheck)
        m_writtenFilesCheck(*this);

    // Saved again here with the rows the writers added.
    if (m_trace.enabled() && !m_trace.save(TraceLog::defaultPath(), &error))
        throw RunFailure{error};

    // The messages follow once the files stand in the month folder.
    if (m_log.errorsFlag()) {
        if (!m_log.save(programFolder(), &error))
            throw RunFailure{error};
        // Logged errors give WrittenWithErrors even when no writer wrote anything.
        return RunOutcome::WrittenWithErrors;
    }
    return m_anythingWritten ? RunOutcome::WrittenOk : RunOutcome::NothingToExport;
}

// Writers run in the given order, and a name with no writer is skipped. A writer returning true
// marks the run as having something to export. A throw leaves the file open for m_xml.cancel() in
// run()'s stop and failure paths and in closing().
void ExportRun::writeFile(const SagresFileFrame &frame, const QStringList &order)
{
    if (!frame.statusText.isEmpty())
        m_observer->statusLine(frame.statusText);
    QString error;
    if (!m_xml.begin(fileFolder(), frame, header(), &error))
        throw RunFailure{error};
    for (const QString &name : order) {
        const auto it = m_writers.constFind(name);
        if (it != m_writers.constEnd())
            m_anythingWritten |= it.value()(*this);
    }
    if (!m_xml.commit(&error))
        throw RunFailure{error};
}

// Clearing the stop flag here keeps a stop asked for during this run from reaching the next one.
// m_running is false before the observer hears runningChanged(false).
void ExportRun::closing()
{
    m_xml.cancel();
    stepProgress(0, 0);
    m_observer->overallProgress(0, OverallSteps);
    m_observer->statusLine(QString());
    m_stopRequested = false;
    m_running = false;
    m_observer->runningChanged(false);
}
