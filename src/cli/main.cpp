/*
 * Runs the export from the command line. main checks every option before the database opens, then
 * does one of four things: it prints a summary, prepares the module's tables, lists past findings,
 * or exports one month or a list of months. Each month goes through exportMonth, which drives an
 * ExportRun with CliDialogs for questions and reports and CliObserver for progress, then turns the
 * RunOutcome into an exit code. Ctrl+C sets a shared flag and stops the run's stop path, and the
 * observer passes the flag to the run whenever the run polls for events. The findings of all
 * months are gathered and written to one CSV at the end.
 */
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "CliDialogs.h"
#include "config/CommandLine.h"
#include "config/HostEnvironment.h"
#include "config/LaunchContract.h"
#include "config/PathResolver.h"
#include "data/ServerWatch.h"
#include "data/HostDatabase.h"
#include "base/CheckedFile.h"
#include "base/SpreadsheetCsv.h"
#include "base/TerminationSignals.h"
#include "export/ExportRun.h"
#include "export/RunStopPath.h"
#include "export/ExportSetup.h"
#include "court/FieldConversions.h"
#include "court/ValueForms.h"
#include "export/ReportHeadings.h"
#include "export/RunUnit.h"
#include "runs/Manifest.h"
#include "runs/RunDiff.h"

namespace {

// The codes rise with how badly a month went. --months returns the largest code, and the month
// loop treats codes up to ExitNothingToExport as months that placed their files, so the order
// matters.
enum ExitCode {
    ExitWritten = 0,
    ExitWrittenWithErrors = 1,
    ExitNothingToExport = 2,
    ExitEndedByCheck = 3,
    ExitStopped = 4,
    ExitFailed = 5,
    ExitUsage = 6,
};

// It is set by the signal thread and read on the export thread, hence atomic.
std::atomic<bool> g_stopRequested{false};
// How a Ctrl+C reaches the month being exported.
RunStopPath g_stopPath;

void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    // stdout is flushed after each line so that each result reaches a pipe or file at once rather
    // than waiting in a buffer.
    std::fflush(stdout);
}

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Progress on stderr, one line per element and per status change; Ctrl+C
// becomes the stop button.
class CliObserver : public ExportObserver {
public:
    // exportMonth sets this once the run is built. Until then, changed rows are not printed and
    // stop requests are not passed on.
    ExportRun *run = nullptr;

    void statusLine(const QString &text) override
    {
        // The item writers of the entries file take turns for every entry:
        // each caption is told once per element.
        if (!text.isEmpty() && text != m_last && !m_told.contains(text))
            err(QStringLiteral("  %1").arg(text));
        m_told.insert(text);
        m_last = text;
    }
    void statusRowChanged(int index, bool added) override
    {
        // A newly added row starts a new element, so captions may be told again. Added rows
        // themselves print nothing; only changed rows print their status line.
        if (added)
            m_told.clear();
        if (added || !run)
            return;
        // index must be a valid row of the run's status list at the time of the change.
        const StatusRow &row = run->status().rows().at(index);
        err(QStringLiteral("  %1: %2%3")
                .arg(row.element, StatusList::pictureCaption(row.status),
                     row.registros.isEmpty() ? QString() : QStringLiteral(" (%1 registros)").arg(row.registros)));
    }
    void processEvents() override
    {
        // After one Ctrl+C, every later poll calls requestStop again for as long as the flag stays
        // set.
        if (g_stopRequested.load() && run)
            run->requestStop();
    }

private:
    QString m_last;
    QSet<QString> m_told;
};

int summary(HostDatabase &dm)
{
    const HostEnvironment &env = dm.environment();
    out(QStringLiteral("Exercício: %1").arg(dm.exercicio()));
    out(QStringLiteral("Cliente: %1 (%2), UF %3")
            .arg(dm.cliente(QStringLiteral("CLNT1")).toString().trimmed(),
                 dm.cliente(QStringLiteral("CGC")).toString().trimmed(),
                 dm.cliente(QStringLiteral("EST")).toString().trimmed()));
    out(QStringLiteral("INI: %1").arg(zeltIniPath(env)));
    // The four path codes are resolved as the run would resolve them; a code that fails prints its
    // error in place of a path.
    for (const char *code : {"D", "B", "TD", "TB"}) {
        const PathResult p = resolvePath(env, QString::fromLatin1(code));
        out(QStringLiteral("Caminho %1: %2").arg(QString::fromLatin1(code), p.ok() ? p.path : p.error));
    }
    out(QStringLiteral("Banco: %1").arg(dm.hostDatabasePath()));
    out(QStringLiteral("Banco PCASP: %1").arg(dm.pcaspDatabasePath()));
    const ModuleSchema::Report &moduleTables = dm.moduleTables();
    out(QStringLiteral("Tabelas do módulo: %1")
            .arg(moduleTables.ok ? QStringLiteral("versão %1").arg(moduleTables.after)
                                 : QStringLiteral("não preparadas (versão %1)").arg(moduleTables.after)));
    const QStringList tables = {
        QStringLiteral("TABEMPRESA"), QStringLiteral("TABUNIDADE"), QStringLiteral("DESDIS"),
        QStringLiteral("RECDIS"), QStringLiteral("DESPES"), QStringLiteral("ORDPAG"),
        QStringLiteral("DESFOR"), QStringLiteral("DESCON"), QStringLiteral("CONDIA_TCE"),
        QStringLiteral("CONPLA_TCE"), QStringLiteral("TCEPI_AGENTEPOLITICO"), QStringLiteral("TCEPI_GESTOR"),
        QStringLiteral("TCEPI_ORDENADOR")};
    out(QStringLiteral("Linhas por tabela:"));
    for (const QString &t : tables) {
        // Each table is counted with its own query. A table that cannot be counted prints the
        // query's error instead of a number, and the summary goes on.
        auto q = dm.runQuery(QStringLiteral("SELECT COUNT(*) FROM ") + t);
        const QString count = q->next() ? q->value(0).toString() : QStringLiteral("erro: ") + q->lastError();
        // A field width of -22 left-aligns the table name in 22 columns, so the counts line up.
        out(QStringLiteral("  %1 %2").arg(t, -22).arg(count));
    }
    QString pcasp;
    // Only the PCASP connection decides the exit code here: it is opened and closed at once, just
    // to show that it can be.
    if (!dm.openPcasp(&pcasp))
        return ExitFailed;
    dm.closePcasp();
    out(QStringLiteral("Conexão PCASP: ok"));
    return ExitWritten;
}

// --prepare-host: what the start-up did to the module's tables. A failure
// has been shown by the start-up itself.
int prepared(const HostDatabase &dm)
{
    const ModuleSchema::Report &r = dm.moduleTables();
    // A failed preparation returns at once; its message was already shown during start-up.
    if (!r.ok)
        return ExitFailed;
    for (const QString &line : r.done)
        out(line);
    // An empty done list means the tables needed no change.
    out(r.done.isEmpty() ? QStringLiteral("As tabelas do módulo já estavam na versão %1.").arg(r.after)
                         : QStringLiteral("Tabelas do módulo na versão %1.").arg(r.after));
    return ExitWritten;
}

// Failed, and any value the switch does not list, map to ExitFailed.
int exitCodeOf(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::WrittenOk:
        return ExitWritten;
    case RunOutcome::WrittenWithErrors:
        return ExitWrittenWithErrors;
    case RunOutcome::NothingToExport:
        return ExitNothingToExport;
    case RunOutcome::EndedByCheck:
        return ExitEndedByCheck;
    case RunOutcome::Stopped:
        return ExitStopped;
    case RunOutcome::Failed:
        break;
    }
    return ExitFailed;
}

// This text is appended to the --help description, so it is where users find the codes and the
// environment variables.
const char *ExitCodesHelp = "Códigos de saída:\n"
                            "  0  arquivos gerados sem erros\n"
                            "  1  arquivos gerados com pendências em aberto (erros registrados no LOG_ERROS.XML;\n"
                            "     as pendências justificadas não contam)\n"
                            "  2  nenhum arquivo para ser exportado\n"
                            "  3  encerrado por uma verificação dos dados informados ou de consistência\n"
                            "  4  interrompido pelo usuário (Ctrl+C)\n"
                            "  5  falha (banco de dados, arquivo)\n"
                            "  6  uso incorreto da linha de comando\n"
                            "\n"
                            "Ambiente:\n"
                            "  SAGRES_PROGRAM_DIR  pasta do sistema ZELT quando --ini-dir não é dado\n"
                            "  SAGRES_DB_USER, SAGRES_DB_PASSWORD  usuário e senha do banco de dados\n"
                            "  SAGRES_SQL_TRACE    quando definida, mostra no stderr cada comando SQL executado\n"
                            "  SAGRES_LOCK_TIMEOUT segundos que uma gravação espera por registros bloqueados por\n"
                            "                      outra transação antes de encerrar a exportação (padrão: 30;\n"
                            "                      um número maior que zero, até 86400)\n";

// A whole number of at most nine digits, which every INTEGER column holds.
bool isSmallNumber(const QString &text)
{
    // Nine digits always fit in a 32-bit int (999999999 is below 2147483647), so toInt on a
    // matching text cannot overflow.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    return number.match(text).hasMatch();
}

// The options of the command line.
struct CliOptions {
    QCommandLineOption iniDir{QStringLiteral("ini-dir"),
                              QStringLiteral("Pasta que contém o ZELT.INI do sistema (padrão: SAGRES_PROGRAM_DIR, "
                                             "senão a pasta do programa)."),
                              QStringLiteral("DIR")};
    QCommandLineOption summary{QStringLiteral("summary"),
                               QStringLiteral("Abre a instalação como o programa e mostra um resumo.")};
    QCommandLineOption prepareHost{
        QStringLiteral("prepare-host"),
        QStringLiteral("Cria ou completa as tabelas do módulo no banco de dados do sistema (o que o programa faz "
                       "também ao abrir), diz o que foi feito e termina.")};
    QCommandLineOption month{QStringLiteral("month"), QStringLiteral("Mês de referência, 1 a 12."),
                             QStringLiteral("MM")};
    QCommandLineOption months{
        QStringLiteral("months"),
        QStringLiteral("Vários meses, um após o outro, com as mesmas opções: faixas e listas como 1-12 ou 1-3,5. "
                       "Termina com uma tabela por mês; o código de saída é o maior dos meses."),
        QStringLiteral("LISTA")};
    QCommandLineOption stopOnError{
        QStringLiteral("stop-on-error"),
        QStringLiteral("Com --months: não gera os meses seguintes depois de um mês encerrado por uma verificação "
                       "ou que falhou (códigos 3 e 5).")};
    QCommandLineOption entity{QStringLiteral("entity"), QStringLiteral("Código da Entidade Contábil."),
                              QStringLiteral("N")};
    QCommandLineOption entityName{QStringLiteral("entity-name"),
                                  QStringLiteral("Nome da Unidade Gestora (padrão: o nome da entidade)."),
                                  QStringLiteral("NOME")};
    QCommandLineOption unit{QStringLiteral("unit"),
                            QStringLiteral("Código da Unidade Gestora (padrão: o CODAUDESP da entidade)."),
                            QStringLiteral("CODE")};
    QCommandLineOption cpfContador{QStringLiteral("cpf-contador"),
                                   QStringLiteral("CPF do Contador: 11 dígitos, com ou sem a máscara 000.000.000-00."),
                                   QStringLiteral("CPF")};
    QCommandLineOption cpfGestor{QStringLiteral("cpf-gestor"),
                                 QStringLiteral("CPF do Gestor: 11 dígitos, com ou sem a máscara 000.000.000-00."),
                                 QStringLiteral("CPF")};
    QCommandLineOption out{QStringLiteral("out"),
                           QStringLiteral("Pasta de saída; os arquivos vão para a subpasta do mês."),
                           QStringLiteral("DIR")};
    QCommandLineOption consolidated{QStringLiteral("consolidated"),
                                    QStringLiteral("Exportar Dados Consolidados (padrão).")};
    QCommandLineOption notConsolidated{QStringLiteral("no-consolidated"),
                                       QStringLiteral("Não exportar dados consolidados.")};
    // The default "stop" makes an unattended run end at the first consistency question.
    QCommandLineOption onQuestion{
        QStringLiteral("on-question"),
        QStringLiteral("Resposta às perguntas das verificações de consistência. continue: a resposta que deixa a "
                       "exportação seguir (Sim a \"Deseja Gerar os Arquivos mesmo Assim?\", Não a \"Deseja "
                       "Interromper a Exportação?\" e às outras que perguntam se deve interromper, e a janela "
                       "\"DIARIO TCE\" fechada sem escolher um botão). stop: a resposta que encerra a exportação "
                       "(e \"Vou efetuar!\" na janela \"DIARIO TCE\"). Padrão: stop."),
        QStringLiteral("continue|stop"), QStringLiteral("stop")};
    QCommandLineOption user{QStringLiteral("user"), QStringLiteral("Usuário que gera os arquivos."),
                            QStringLiteral("NAME")};
    QCommandLineOption pendencias{
        QStringLiteral("pendencias"),
        QStringLiteral("Grava as pendências do mês (ou dos meses de --months) no ARQUIVO.csv, como uma planilha as "
                       "abre: separador \";\", UTF-8 com BOM, valores com vírgula decimal."),
        QStringLiteral("ARQUIVO")};
    QCommandLineOption pendenciasHistory{
        QStringLiteral("pendencias-historico"),
        QStringLiteral("Lista as pendências gravadas por cada exportação do mês (--month) e da entidade (--entity), "
                       "da mais antiga à mais recente, e termina.")};
    QCommandLineOption statementPlan{
        QStringLiteral("statement-plan"),
        QStringLiteral("Leitura dos itens do LancamentosContabeis.xml: set (uma consulta por tipo de conta corrente "
                       "no mês, padrão) ou per-entry (uma consulta por lançamento e tipo). Os arquivos são iguais."),
        QStringLiteral("set|per-entry"), QStringLiteral("set")};

    // In the order --help lists them.
    QList<QCommandLineOption> all() const
    {
        // An option missing from this list is never added to the parser, so --help would not show
        // it and the parser would not accept it.
        return {iniDir,    summary, prepareHost,  month,           months,     stopOnError, entity, entityName, unit,
                cpfContador, cpfGestor, out, consolidated, notConsolidated, onQuestion, user, pendencias,
                pendenciasHistory, statementPlan};
    }
};

QString dashed(const QCommandLineOption &o)
{
    // Every option here has a single name, which is the long form written after two dashes.
    return QStringLiteral("--") + o.names().first();
}

// The first fault of the command line's values, in the user's words; empty
// when none. Options given twice or empty were refused while parsing.
QString usageError(const QCommandLineParser &parser, const CliOptions &o)
{
    // The checks stop at the first fault, so only one message is printed even when several values
    // are wrong.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("Argumento não reconhecido: %1").arg(parser.positionalArguments().first());
    if (parser.isSet(o.month)) {
        const QString m = parser.value(o.month).trimmed();
        // The text is trimmed first, so " 3 " and "03" pass, while "13", "0" and "3a" are refused.
        if (!isSmallNumber(m) || m.toInt() < 1 || m.toInt() > 12)
            return QStringLiteral("%1 deve ser um mês de 1 a 12, não \"%2\".").arg(dashed(o.month), parser.value(o.month));
    }
    for (const QCommandLineOption *code : {&o.entity, &o.unit}) {
        if (!parser.isSet(*code))
            continue;
        const QString v = parser.value(*code).trimmed();
        // Entity and unit only need to be digits here; whether such codes exist is not checked at
        // this point.
        if (!isSmallNumber(v))
            return QStringLiteral("%1 deve ser um código numérico de até 9 dígitos, não \"%2\".")
                .arg(dashed(*code), parser.value(*code));
    }
    // The CPF as typed or as the window's mask shows it, with valid check digits.
    static const QRegularExpression cpfForm(QStringLiteral("^[0-9]{3}\\.?[0-9]{3}\\.?[0-9]{3}-?[0-9]{2}$"));
    for (const QCommandLineOption *cpf : {&o.cpfContador, &o.cpfGestor}) {
        if (!parser.isSet(*cpf))
            continue;
        const QString v = parser.value(*cpf).trimmed();
        // The pattern accepts the 11 digits bare or with the dots and dash of the 000.000.000-00
        // mask, in any mix; isValidCpf then checks the digits themselves.
        if (!cpfForm.match(v).hasMatch() || !isValidCpf(v))
            return QStringLiteral("%1 deve ser um CPF de 11 dígitos com dígitos verificadores válidos, não \"%2\".")
                .arg(dashed(*cpf), v.left(20) + (v.size() > 20 ? QStringLiteral("...") : QString()));
    }
    // Only the folder itself must exist: the run makes the month's sub-folder.
    if (parser.isSet(o.out)) {
        // folderFault decides what makes a folder unusable; its text follows the option name.
        const QString fault = CommandLine::folderFault(parser.value(o.out));
        if (!fault.isEmpty())
            return dashed(o.out) + QStringLiteral(": ") + fault;
    }
    return QString();
}

// A fault after the run placed its set cannot undo it: it is told as a
// warning of its own, and the run keeps its exit code.
void warnAfterPlacing(CliDialogs &dialogs, const HostDatabase &dm, const ExportOptions &o, const QString &what,
                      const QString &why)
{
    // With month 3, exercise 2014 and folder /out/, the text names 03/2014 and /out/3/, with the
    // folder month unpadded as the run writes it. The \r is the line break that the CLI dialogs
    // turn into a newline.
    dialogs.message(QStringLiteral("TCE-RR [SAGRES 2014]"),
                    QStringLiteral("Os arquivos de %1/%2 foram gerados e colocados em %3%4/, mas não foi possível "
                                   "%5:\r%6")
                        .arg(o.month, 2, 10, QLatin1Char('0'))
                        .arg(dm.exercicio(), o.outputFolder)
                        .arg(o.month)
                        .arg(what, why),
                    UserDialogs::Icon::Warning);
}

// Lines of a table, each column as wide as its widest cell: the first
// leftColumns to the left, the others to the right.
void printTable(const QList<QStringList> &rows, int leftColumns)
{
    // Widths grow while the rows are read, so rows may differ in length; a shorter row simply
    // leaves the later columns out.
    QList<int> widths;
    for (const QStringList &row : rows)
        for (int i = 0; i < row.size(); ++i) {
            if (i >= widths.size())
                widths << 0;
            widths[i] = std::max(widths[i], int(row[i].size()));
        }
    for (const QStringList &row : rows) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i)
            cells << (i >= leftColumns ? row[i].rightJustified(widths[i]) : row[i].leftJustified(widths[i]));
        // trimmed drops the padding after the last column, but it also drops leading spaces when
        // the first cell is empty or shorter than its column.
        out(cells.join(QStringLiteral("  ")).trimmed());
    }
}

// The month's findings per rule: how many stand, how many are new, how many
// the run found fixed, how many are justified.
void printPendencias(const QList<PendenciaEntry> &entries)
{
    if (entries.isEmpty())
        return;
    struct Counts {
        QString severity;
        int open = 0, nova = 0, resolvida = 0, justificada = 0;
    };
    // QMap keeps its keys sorted, so the table lists rules in code order.
    QMap<QString, Counts> perRule;
    for (const PendenciaEntry &e : entries) {
        Counts &c = perRule[e.pendencia.code];
        // The severity shown for a rule is the one of the last entry seen with that code.
        c.severity = severityText(e.pendencia.severity);
        // Each entry counts once among open, resolved and justified. Novas is counted on top of
        // that, so a new finding shows both in Novas and in one of the other columns.
        if (e.state == PendenciaState::Resolvida)
            ++c.resolvida;
        else if (e.justified)
            ++c.justificada;
        else
            ++c.open;
        if (e.state == PendenciaState::Nova)
            ++c.nova;
    }
    QList<QStringList> rows{{QStringLiteral("Regra"), QStringLiteral("Gravidade"), QStringLiteral("Em aberto"),
                             QStringLiteral("Novas"), QStringLiteral("Resolvidas"), QStringLiteral("Justificadas")}};
    for (auto it = perRule.cbegin(); it != perRule.cend(); ++it)
        rows << QStringList{it.key(),
                            it->severity,
                            QString::number(it->open),
                            QString::number(it->nova),
                            QString::number(it->resolvida),
                            QString::number(it->justificada)};
    out(QStringLiteral("Pendências: %1 em aberto").arg(openCount(entries)));
    printTable(rows, 2);
}

// The findings each committed run of the month and entity stored, oldest first.
int pendenciaHistory(HostDatabase &dm, int month, const QString &entity)
{
    QList<PendenciaStore::RunFindings> runs;
    QString error;
    if (!PendenciaStore::history(dm.connection(), month, RunUnit::entityKey(entity), &runs, &error)) {
        err(QStringLiteral("Não foi possível ler o histórico de pendências: ") + error);
        return ExitFailed;
    }
    // An empty history is not a failure: the message is printed and the exit code stays 0.
    if (runs.isEmpty())
        out(QStringLiteral("Nenhuma exportação de %1/%2 da entidade %3 gravou pendências.")
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(dm.exercicio(), entity));
    for (const PendenciaStore::RunFindings &r : std::as_const(runs)) {
        // Times are written in Brazilian day/month/year form, and a run without a user shows "?".
        out(QStringLiteral("Exportação de %1 por %2 (%3)")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(r.when, QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                     r.user.isEmpty() ? QStringLiteral("?") : r.user, r.runId));
        printPendencias(r.entries);
        out(QString());
    }
    return ExitWritten;
}

// One month's export with the options of the command line; its exit code,
// in *errors the rows it logged and in *pendencias its findings.
int exportMonth(HostDatabase &dm, CliDialogs &dialogs, const HostEnvironment &env, const ExportOptions &o, int *errors,
                QList<PendenciaEntry> *pendencias)
{
    // The prefix is the two-digit month and a dash. Because the report counter runs on across
    // months, month 3's report could be 03-RelatorioErros-02.pdf.
    dialogs.setReportPrefix(QStringLiteral("%1-").arg(o.month, 2, 10, QLatin1Char('0')));
    CliObserver observer;
    ExportRun run(dm, dialogs, &observer);
    run.setStopPath(&g_stopPath);
    // The observer learns the run only after the run exists, since the run takes the observer when
    // it is built.
    observer.run = &run;
    configureExport(run);
    err(QStringLiteral("Gerando os arquivos de %1/%2, entidade %3, em %4%5/")
            .arg(o.month, 2, 10, QLatin1Char('0'))
            .arg(dm.exercicio(), o.entityCode, o.outputFolder)
            .arg(o.month));
    // The call blocks until the month ends. A Ctrl+C meanwhile reaches the run through the stop
    // path or through the observer's processEvents.
    const RunOutcome outcome = run.run(o);

    // The month folder is the output folder plus the unpadded month number: /out/ and month 3 give
    // /out/3/.
    const QString runFolder = o.outputFolder + QString::number(o.month) + QLatin1Char('/');
    // The set this run replaced, for sagres-diff.
    const QString previous = runFolder + RunUnit::previousSetName() + QLatin1Char('/');
    // Prints where the files went, and names the replaced set only when its folder exists.
    const auto placed = [&] {
        out(QStringLiteral("Arquivos em: %1").arg(runFolder));
        if (QFileInfo(previous).isDir())
            out(QStringLiteral("Exportação anterior: %1 (sagres-diff %1 %2)").arg(previous, runFolder));
    };
    switch (outcome) {
    case RunOutcome::WrittenOk:
    case RunOutcome::NothingToExport:
        placed();
        break;
    case RunOutcome::WrittenWithErrors: {
        placed();
        // The error log is looked for in the program folder, not in the output folder.
        const QString log = QDir(env.programFolder).filePath(ErrorLog::fileName());
        out(QStringLiteral("Log de erros: %1 (%2 erros)").arg(log).arg(run.errorLog().rows().size()));
        // errors is written only here; every other outcome leaves the caller's value as it was.
        if (errors)
            *errors = int(run.errorLog().rows().size());
        const Report report = errorReport(run.errorLog(), dm);
        const QString what = QStringLiteral("gravar o relatório \"%1\"").arg(report.title);
        // A Ctrl+C that came after the commit no longer stops the run, but
        // needs no report that takes seconds to lay out.
        if (g_stopRequested.load()) {
            warnAfterPlacing(dialogs, dm, o, what, QStringLiteral("interrompido pelo usuário (Ctrl+C)"));
            break;
        }
        // CliDialogs throws RunFailure for a report it cannot write. The files are already placed
        // at this point, so the error becomes a warning and the exit code stays as it was.
        try {
            dialogs.showReport(report);
        } catch (const RunFailure &f) {
            warnAfterPlacing(dialogs, dm, o, what, f.message);
        }
        break;
    }
    case RunOutcome::EndedByCheck:
        // A number of 0 means the run was ended by the check of the entered data rather than by a
        // numbered consistency check.
        if (run.endedBy().number > 0)
            out(QStringLiteral("Exportação encerrada pela verificação C%1 (%2).")
                    .arg(run.endedBy().number)
                    .arg(run.endedBy().name));
        else
            out(QStringLiteral("Exportação encerrada pela verificação dos dados informados."));
        break;
    default:
        break;
    }
    // Findings are printed and passed on for every outcome, Failed and Stopped included.
    printPendencias(run.pendencias());
    if (pendencias)
        *pendencias << run.pendencias();
    // Findings all justified or resolved leave nothing to answer for.
    if (outcome == RunOutcome::WrittenWithErrors && openCount(run.pendencias()) == 0)
        return ExitWritten;
    return exitCodeOf(outcome);
}

// The months of --months: "1-12", "1-3,5"; each month once, in order. Empty
// with *error naming the fault when the text is not such a list.
QList<int> parseMonths(const QString &text, QString *error)
{
    // Each piece is one or two digits, optionally followed by a dash and one or two more.
    static const QRegularExpression part(QStringLiteral("^([0-9]{1,2})(?:-([0-9]{1,2}))?$"));
    QList<int> months;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = part.match(piece.trimmed());
        // The captures are read before hasMatch is checked. On a failed match they are empty and
        // toInt gives 0, so the check below refuses the piece.
        const int first = m.captured(1).toInt();
        const int last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
        // For example, "1-3,5" gives 1, 2, 3 and 5, while "3-1", "0", "13" and "1-13" are refused.
        if (!m.hasMatch() || first < 1 || last > 12 || last < first) {
            *error = QStringLiteral("--months deve listar meses de 1 a 12 em faixas crescentes, como 1-12 ou 1-3,5, "
                                    "não \"%1\".")
                         .arg(text.left(40));
            return {};
        }
        for (int month = first; month <= last; ++month) {
            // Overlapping pieces such as "1-3,2" are refused rather than merged.
            if (months.contains(month)) {
                *error = QStringLiteral("--months lista o mês %1 mais de uma vez.").arg(month);
                return {};
            }
            months << month;
        }
    }
    // Pieces may come in any order, such as "5,1-3", but the months always run in ascending order.
    std::sort(months.begin(), months.end());
    return months;
}

// One month of a --months run, for the closing table.
struct MonthResult {
    int month = 0;
    // A month that never receives a code counts as failed.
    int exitCode = ExitFailed;
    QString result;
    // Holds one cell per name from monthFileNames, in that order. It is left empty for a month
    // that placed no files, and printSummary then shows "-" in every column.
    QStringList elements; // records per file, from the month's manifest
    int errors = 0;
    double seconds = 0;
};

QString resultWord(int exitCode)
{
    switch (exitCode) {
    case ExitWritten:
        return QStringLiteral("gerado");
    case ExitWrittenWithErrors:
        return QStringLiteral("gerado com erros");
    case ExitNothingToExport:
        return QStringLiteral("nada a exportar");
    case ExitEndedByCheck:
        return QStringLiteral("encerrado por verificação");
    case ExitStopped:
        return QStringLiteral("interrompido");
    default:
        return QStringLiteral("falhou");
    }
}

void printSummary(const QList<MonthResult> &results)
{
    // Each month file gets a column named after the file without its .xml ending.
    const QStringList files = monthFileNames();
    QStringList header = {QStringLiteral("Mês"), QStringLiteral("Resultado")};
    for (const QString &f : files)
        header << QString(f).remove(QStringLiteral(".xml"));
    header << QStringLiteral("Erros") << QStringLiteral("Tempo");
    QList<QStringList> rows{header};
    for (const MonthResult &r : results) {
        QStringList row = {QStringLiteral("%1").arg(r.month, 2, 10, QLatin1Char('0')),
                           QStringLiteral("%1 (%2)").arg(r.result).arg(r.exitCode)};
        for (int i = 0; i < files.size(); ++i)
            row << (i < r.elements.size() ? r.elements[i] : QStringLiteral("-"));
        // Time is shown in seconds with one decimal.
        row << QString::number(r.errors) << QStringLiteral("%1 s").arg(r.seconds, 0, 'f', 1);
        rows << row;
    }
    out(QString());
    printTable(rows, 2);
}

} // namespace

int main(int argc, char **argv)
{
    // The first Ctrl+C asks the run to stop like "Cancelar", a second one leaves.
    routeTerminationSignals([] {
        // exchange returns the previous value. The first signal sees false and asks the run to
        // stop; a second sees true and ends the process at once with ExitStopped, without
        // unwinding the stack or closing connections.
        if (g_stopRequested.exchange(true))
            std::_Exit(ExitStopped);
        // A run waiting on the server sees the stop only once its statement ends.
        g_stopPath.stop();
    });
    // Reports are laid out with fonts, which need a GUI application; no
    // window is ever shown, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // XDG_RUNTIME_DIR is set only when it is missing, using a folder named for the user ID and
    // open to the owner alone.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        // The folder Qt would fall back to, made private as it expects.
        const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/runtime-sagres-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                   | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    // Both environment variables must be set before QGuiApplication is built, because the platform
    // plugin is chosen during its construction.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sagres-export"));
    QCoreApplication::setApplicationVersion(LaunchContract::programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gera os arquivos do SAGRES 2014 (TCE-RR) de um mês e uma entidade, sem janela.\n\n")
        + QString::fromUtf8(ExitCodesHelp));
    parser.addHelpOption();
    parser.addVersionOption();
    const CliOptions opt;
    parser.addOptions(opt.all());
    // A value comes back only when parsing ends the program; that value is then the exit code.
    if (const auto end = CommandLine::parse(parser, ExitUsage))
        return *end;

    // The option defaults to "stop", so this check fails only on a value typed by the user.
    const QString answer = parser.value(opt.onQuestion);
    if (answer != QLatin1String("continue") && answer != QLatin1String("stop")) {
        err(QStringLiteral("--on-question aceita continue ou stop."));
        return ExitUsage;
    }
    const QString plan = parser.value(opt.statementPlan);
    if (plan != QLatin1String("set") && plan != QLatin1String("per-entry")) {
        err(QStringLiteral("--statement-plan aceita set ou per-entry."));
        return ExitUsage;
    }
    if (parser.isSet(opt.consolidated) && parser.isSet(opt.notConsolidated)) {
        err(QStringLiteral("Use --consolidated ou --no-consolidated, não os dois."));
        return ExitUsage;
    }
    if (parser.isSet(opt.summary) && parser.isSet(opt.prepareHost)) {
        err(QStringLiteral("Use --summary ou --prepare-host, não os dois."));
        return ExitUsage;
    }
    const bool history = parser.isSet(opt.pendenciasHistory);
    // Exporting is the mode left when none of --summary, --prepare-host or --pendencias-historico
    // is given.
    const bool exporting = !parser.isSet(opt.summary) && !parser.isSet(opt.prepareHost) && !history;
    // The history needs --month itself; --months does not satisfy this check.
    if (history && (!parser.isSet(opt.month) || !parser.isSet(opt.entity))) {
        err(QStringLiteral("--pendencias-historico precisa de --month e --entity."));
        return ExitUsage;
    }
    if (exporting) {
        QStringList missing;
        // Either --month or --months satisfies the month.
        if (!parser.isSet(opt.month) && !parser.isSet(opt.months))
            missing << QStringLiteral("--month");
        for (const QCommandLineOption *o : {&opt.entity, &opt.out})
            if (!parser.isSet(*o))
                missing << dashed(*o);
        if (!missing.isEmpty()) {
            // The full help text follows the list of missing options.
            err(QStringLiteral("Faltam opções: %1\n").arg(missing.join(QStringLiteral(", "))) + parser.helpText());
            return ExitUsage;
        }
    }
    // Every value is checked before anything is opened: a wrong one would
    // otherwise reach the database, or every header of the files.
    QString usage = usageError(parser, opt);
    QList<int> months;
    // Each branch runs only while usage is still empty, so only the first fault is reported.
    // --stop-on-error is refused only when --months is absent.
    if (usage.isEmpty() && parser.isSet(opt.month) && parser.isSet(opt.months))
        usage = QStringLiteral("Use --month ou --months, não os dois.");
    else if (usage.isEmpty() && parser.isSet(opt.months))
        months = parseMonths(parser.value(opt.months), &usage);
    else if (usage.isEmpty() && parser.isSet(opt.stopOnError))
        usage = QStringLiteral("--stop-on-error só vale com --months.");
    // For a single month the list holds only that month, so the export below can read
    // months.first(). Outside export mode the list stays empty.
    if (usage.isEmpty() && exporting && !parser.isSet(opt.months))
        months << parser.value(opt.month).trimmed().toInt();
    if (!usage.isEmpty()) {
        err(usage);
        return ExitUsage;
    }

    std::chrono::milliseconds waitLimit;
    // A bad wait-limit setting is a usage error, reported before the database opens.
    if (!ServerWatch::waitLimitSetting(&waitLimit, &usage)) {
        err(usage);
        return ExitUsage;
    }

    // --ini-dir is made absolute; without it, the environment comes from the system.
    const HostEnvironment env = parser.isSet(opt.iniDir)
                                    ? HostEnvironment::withProgramFolder(QDir(parser.value(opt.iniDir)).absolutePath())
                                    : HostEnvironment::fromSystem();
    CliDialogs dialogs(answer == QLatin1String("continue") ? CliDialogs::Policy::Continue : CliDialogs::Policy::Stop);
    // Reports are written to the program folder, not to the output folder.
    dialogs.setReportFolder(env.programFolder);
    // Everything that touches the database runs inside the try. A CliExit thrown by endProgram
    // unwinds HostDatabase and ends the program with ExitFailed, whatever code it carried.
    try {
        HostDatabase dm(env, dialogs);
        // The database and the module's tables are prepared before any mode runs, so
        // --prepare-host reports what this start-up did.
        if (!dm.create())
            return ExitFailed;
        if (parser.isSet(opt.prepareHost))
            return prepared(dm);
        if (history)
            return pendenciaHistory(dm, parser.value(opt.month).trimmed().toInt(), parser.value(opt.entity).trimmed());
        if (!exporting)
            return summary(dm);

        ExportOptions o;
        o.entityCode = parser.value(opt.entity).trimmed();
        // The folder is made absolute and given a trailing slash, because later paths are built by
        // joining it directly with the month number.
        QString folder = QDir(parser.value(opt.out)).absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        o.outputFolder = folder;
        o.cpfContador = parser.value(opt.cpfContador);
        o.cpfGestor = parser.value(opt.cpfGestor);
        o.consolidated = !parser.isSet(opt.notConsolidated);
        // A user name equal to the diagnostic user turns on diagnostic mode. Without --user, the
        // USER environment variable names who generated the files.
        o.diagnostic = parser.value(opt.user) == QLatin1String(LaunchContract::kDiagnosticUser);
        o.user = parser.isSet(opt.user) ? parser.value(opt.user) : qEnvironmentVariable("USER");
        o.statementPlan = plan == QLatin1String("per-entry") ? StatementPlan::PerEntry : StatementPlan::Set;
        // What the entity search would have filled in the window.
        o.unitCode = parser.value(opt.unit);
        o.entityName = parser.value(opt.entityName);
        // The entity row is read only when the name or the unit is missing and the code is all
        // digits, the only form put into the SQL text.
        if ((o.unitCode.isEmpty() || o.entityName.isEmpty()) && isDigits(o.entityCode)) {
            auto q = dm.runQuery(QStringLiteral("SELECT NOME, CODAUDESP FROM TABEMPRESA WHERE EMPRESA = ")
                                   + o.entityCode);
            // With no matching row, both values stay as given, possibly empty.
            if (q->next()) {
                if (o.entityName.isEmpty())
                    o.entityName = q->value(0).toString().trimmed();
                if (o.unitCode.isEmpty())
                    o.unitCode = q->value(1).toString().trimmed();
            }
        }

        // The list of every month run, written once they all ran.
        QList<QStringList> pendenciaList;
        // This runs after all months, so one file holds every month's findings. A failed write
        // raises the code to at least ExitFailed and never lowers it.
        const auto writePendencias = [&](int exitCode) {
            if (!parser.isSet(opt.pendencias))
                return exitCode;
            QString error;
            if (!CheckedFile::writeFile(parser.value(opt.pendencias), spreadsheetCsv(pendenciaColumns(), pendenciaList),
                                        &error)) {
                err(QStringLiteral("Não foi possível gravar a lista de pendências: ") + error);
                return std::max(exitCode, int(ExitFailed));
            }
            out(QStringLiteral("Pendências em: %1").arg(parser.value(opt.pendencias)));
            return exitCode;
        };
        // A single month returns its own code and prints no closing table.
        if (!parser.isSet(opt.months)) {
            o.month = months.first();
            QList<PendenciaEntry> found;
            const int code = exportMonth(dm, dialogs, env, o, nullptr, &found);
            pendenciaList << pendenciaRows(o.month, found);
            return writePendencias(code);
        }
        QList<MonthResult> results;
        int worst = ExitWritten;
        for (const int m : std::as_const(months)) {
            o.month = m;
            MonthResult r;
            r.month = m;
            // The time covers the whole month's export, reports included.
            QElapsedTimer clock;
            clock.start();
            QList<PendenciaEntry> found;
            r.exitCode = exportMonth(dm, dialogs, env, o, &r.errors, &found);
            pendenciaList << pendenciaRows(m, found);
            r.seconds = clock.elapsed() / 1000.0;
            r.result = resultWord(r.exitCode);
            const QString monthFolder = o.outputFolder + QString::number(m) + QLatin1Char('/');
            // Only a month that placed its files has a manifest of this run.
            if (r.exitCode <= ExitNothingToExport) {
                RunManifest manifest;
                QString error;
                // A manifest that cannot be read is warned about and its cells show "?". A
                // readable manifest shows "-" for any file it does not list.
                const bool read = RunManifest::read(monthFolder + RunManifest::fileName(), &manifest, &error);
                if (!read)
                    warnAfterPlacing(dialogs, dm, o,
                                     QStringLiteral("ler o %1 para a tabela final").arg(RunManifest::fileName()),
                                     error);
                for (const QString &name : monthFileNames()) {
                    // Unknown rather than "-", which says the file was not written.
                    QString cell = read ? QStringLiteral("-") : QStringLiteral("?");
                    for (const FileSummary &f : std::as_const(manifest.files))
                        if (f.name == name)
                            cell = QString::number(f.records());
                    r.elements << cell;
                }
            }
            results << r;
            // The overall code is the worst month's, so one failed month among written ones gives
            // 5.
            worst = std::max(worst, r.exitCode);
            // A Ctrl+C always ends the loop. Months ended by a check or that failed end it only
            // with --stop-on-error.
            if (r.exitCode == ExitStopped
                || (parser.isSet(opt.stopOnError) && (r.exitCode == ExitEndedByCheck || r.exitCode == ExitFailed)))
                break;
        }
        // The table is printed even when the loop ended early, listing the months run so far.
        printSummary(results);
        return writePendencias(worst);
    } catch (const CliExit &) {
        // The program was told to end (missing database, deadlock).
        return ExitFailed;
    }
}
