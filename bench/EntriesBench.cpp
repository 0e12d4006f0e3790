// One measurement of "LancamentosContabeis.xml" on a demo installation
// (sagres-demo --out DIR --scale N), printed as one line:
//   MODE - month=M outcome=O seconds=S statements=N bytes=B peak_mib=P file_mib=R/F
//
//   bench_entries lines  DIR MONTH          the month's journal lines and entries
//   bench_entries rtt    DIR MONTH          what one small statement costs
//   bench_entries floor  DIR MONTH BYTES    one statement reading the month's lines with
//                                           the item columns, then BYTES written to a file
//   bench_entries set      DIR MONTH        the file with the set plan
//   bench_entries per-entry DIR MONTH       the file with the per-entry plan
//
// SERVER=host[/port] in the environment opens the databases through a
// Firebird server (for example through bench/delay_proxy) instead of the
// embedded engine. Each measurement is a process of its own, so the peak
// memory is the export's.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <sys/resource.h>

#include "config/HostEnvironment.h"
#include "config/IniFile.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "export/ExportRun.h"
#include "export/entries/LancamentosContabeis.h"

#include "BenchSupport.h"

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MiB; -1 when unknown.
long statusMib(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

// Sets the peak resident size back to the current one, so that the peak of
// the entries file alone can be read afterwards (Linux 4.0 and later).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

const char *const ItemColumns =
    "A.SEQ_SAGRES, A.DATAE, A.BALCO, A.CREDI, A.DEBIT, A.ESTORNO, A.IE, A.CODLO, A.UO, A.UG, A.DISCRI, A.ISF, "
    "A.FONGRUPO, A.BANCO, A.AGENCIA, A.DVAGENCIA, A.CONTA_XML, A.DVCONTA_XML, A.CONTA_TIPO, A.FORN_IDENT, A.CODRE, "
    "A.NDOC, A.ANO_DOC, A.DATA_XML, A.DTREF, A.ORDPGSEQ, A.VINGRUPO, A.VINCODIGO, A.CDCATEC, A.CDFUNCAO, "
    "A.CDSUBFUNCAO, A.CDPROGRAMA, A.CDPROJATIV, A.NUMEROATO, A.DECRETO_TIPOALT, A.ORGAORECEBEDOR, A.ORGAOCONCESSOR, "
    "P.ESPECIFIC, P.IDENTIFICADOR_SUP_FINAN, E.CODLO_TCE";

// The lines the export of the town hall (entity 1, consolidated) covers.
QString monthCondition(HostDatabase &dm, int month)
{
    QStringList entities;
    auto q = dm.runQuery(QStringLiteral("SELECT EMPRESA FROM TABEMPRESA WHERE CODAUDESP = 101"));
    while (q->next())
        entities << q->value(0).toString();
    const MonthDates d = MonthDates::of(month, QStringLiteral("2014"));
    return QStringLiteral(" WHERE A.DATAE >= ") + d.firstDayText + QStringLiteral(" AND A.DATAE <= ") + d.lastDayText
           + QStringLiteral(" AND A.SEQ_SAGRES IS NOT NULL AND A.UG IN (") + entities.join(QLatin1Char(','))
           + QStringLiteral(")");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s lines|floor|set|per-entry DIR MONTH [BYTES]\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString dir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const int month = atoi(argv[3]);

    BenchDialogs dialogs;
    HostDatabase dm(HostEnvironment::withProgramFolder(programFolder(dir)), dialogs);
    if (!dm.create())
        return 1;
    const QString from = QStringLiteral(" FROM CONDIA_TCE A INNER JOIN CONPLA_TCE P ON P.BALCO = A.BALCO INNER JOIN "
                                        "TABEMPRESA E ON E.EMPRESA = A.UG");
    QElapsedTimer t;

    if (mode == QLatin1String("lines")) {
        auto q = dm.runQuery(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT A.SEQ_SAGRES)") + from
                               + monthCondition(dm, month));
        if (!q->next())
            return 1;
        std::printf("lines month=%d lines=%s entries=%s\n", month, qPrintable(q->value(0).toString()),
                    qPrintable(q->value(1).toString()));
        return 0;
    }

    if (mode == QLatin1String("rtt")) {
        // What one small statement costs, prepare to last fetch: with and
        // without the proxy, the difference is the delay it adds.
        t.start();
        const int n = 200;
        for (int i = 0; i < n; ++i) {
            Sql::Query q(dm.connection());
            if (!q.exec(QStringLiteral("SELECT ") + QString::number(i) + QStringLiteral(" FROM RDB$DATABASE")) || !q.next())
                return 1;
        }
        std::printf("rtt - %.2f ms per statement\n", double(t.elapsed()) / n);
        return 0;
    }

    if (mode == QLatin1String("floor")) {
        const qint64 bytes = argc > 4 ? QByteArray(argv[4]).toLongLong() : 0;
        t.start();
        Sql::Query q(dm.connection());
        if (!q.exec(QStringLiteral("SELECT ") + QString::fromLatin1(ItemColumns) + from + monthCondition(dm, month)))
            return 1;
        qint64 lines = 0;
        const int columns = q.record().count();
        qint64 touched = 0;
        while (q.next()) {
            ++lines;
            for (int i = 0; i < columns; ++i)
                touched += q.value(i).toString().size();
        }
        QFile out(dir + QStringLiteral("/floor.bin"));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray chunk(64 * 1024, 'x');
        for (qint64 left = bytes; left > 0; left -= chunk.size())
            if (out.write(chunk.constData(), std::min<qint64>(left, chunk.size())) < 0)
                return 1;
        out.close();
        std::printf("floor - month=%d lines=%lld seconds=%.3f statements=%llu bytes=%lld peak_mib=%ld (%lld chars)\n",
                    month, lines, t.elapsed() / 1000.0, (unsigned long long)Sql::statementCount(), bytes, peakMib(),
                    touched);
        QFile::remove(out.fileName());
        return 0;
    }

    const QString out = dir + QStringLiteral("/bench-out");
    QDir().mkpath(out);
    ExportOptions o = townHallMonth(month, out + QLatin1Char('/'));
    o.statementPlan = mode == QLatin1String("per-entry") ? StatementPlan::PerEntry : StatementPlan::Set;
    ExportRun run(dm, dialogs);
    // The engine is made before the timing; the export only uses it.
    if (!run.pcaspEngine())
        return 1;
    qint64 ms = 0;
    quint64 statements = 0;
    long rssBefore = -1;
    long peakDuring = -1;
    // Only the accounting-entries file is timed; the run's frame files are
    // written before and after it.
    run.setAccountingEntriesWriter([&](RunContext &r) {
        const quint64 before = Sql::statementCount();
        resetPeak();
        rssBefore = statusMib("VmRSS");
        t.start();
        const bool wrote = writeLancamentosContabeis(r);
        ms = t.elapsed();
        peakDuring = statusMib("VmHWM");
        statements = Sql::statementCount() - before;
        return wrote;
    });
    const RunOutcome outcome = run.run(o);
    const QString file = out + QLatin1Char('/') + QString::number(month) + QStringLiteral("/LancamentosContabeis.xml");
    // peak_mib is the whole run's (three files and the checks); file_mib the
    // resident size before the entries file and its peak while it was written.
    std::printf("%s - month=%d outcome=%d seconds=%.3f statements=%llu bytes=%lld peak_mib=%ld file_mib=%ld/%ld\n",
                argv[1], month, int(outcome), ms / 1000.0, (unsigned long long)statements, qint64(QFile(file).size()),
                peakMib(), rssBefore, peakDuring);
    return 0;
}
