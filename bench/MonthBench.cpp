// One whole export of a month of the demo town hall (the checks and the three
// files), as sagres-export runs it, with each check and each element timed
// with its statements and, behind bench/delay_proxy, its network round trips.
//
// Usage: bench_month DIR MONTH
//        bench_month --drop-indexes DIR   (on a copy: leaves primary keys only)
//   SERVER=host[/port]  open the databases through a Firebird server
//   TRIPS=FILE          the proxy's counter file (delay_proxy ... FILE)
// Prints one line per step, then a total line that bench/month-bench.sh reads.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "config/HostEnvironment.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "export/ExportRun.h"
#include "export/ExportSetup.h"

#include "BenchSupport.h"

namespace {

// The proxy's count of round trips, read where it keeps it; zero without one.
class TripCounter {
public:
    // Without TRIPS, or when the file cannot be opened or mapped, m_count stays null and now()
    // reports zero, so the trip columns print 0. The descriptor is closed at once: the shared
    // mapping outlives it and shows the proxy's increments as they happen.
    TripCounter()
    {
        const QByteArray path = qgetenv("TRIPS");
        if (path.isEmpty())
            return;
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            return;
        void *map = ::mmap(nullptr, sizeof(unsigned long long), PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (map != MAP_FAILED)
            m_count = static_cast<const std::atomic<unsigned long long> *>(map);
    }
    unsigned long long now() const { return m_count ? m_count->load() : 0; }

private:
    const std::atomic<unsigned long long> *m_count = nullptr;
};

// Built before main runs, so TRIPS is read once at start. Mark reaches it as ::trips because its
// own field has the same name.
TripCounter trips;

// A snapshot of time, statement count and trip count. print reports what was spent since start
// without resetting, so a later print is cumulative from the same start.
struct Mark {
    QElapsedTimer clock;
    quint64 statements = 0;
    unsigned long long trips = 0;

    void start()
    {
        clock.restart();
        statements = Sql::statementCount();
        trips = ::trips.now();
    }
    void print(const QString &step, const QString &detail = QString()) const
    {
        std::printf("  %-34s %8.3f s %5llu statements %6llu trips  %s\n", qPrintable(step), clock.elapsed() / 1000.0,
                    static_cast<unsigned long long>(Sql::statementCount() - statements), ::trips.now() - trips,
                    qPrintable(detail));
    }
};

struct StepObserver : ExportObserver {
    ExportRun *run = nullptr;
    Mark mark;

    // An added row restarts the mark; the row's later report prints the element name, with its
    // record text as the detail column.
    void statusRowChanged(int index, bool added) override
    {
        if (added) {
            mark.start();
            return;
        }
        const StatusRow &row = run->status().rows().at(index);
        mark.print(row.element, row.registros);
    }
};

// A host that keeps no index beyond its primary keys: every other index,
// and the constraints that own one, dropped.
int dropSecondaryIndexes(HostDatabase &dm)
{
    // The DDL is gathered first and run only after the selecting query's block has ended, so no
    // drop runs while the catalogue query is still open.
    QSqlDatabase db = dm.connection();
    QList<QPair<QString, QString>> ddl; // (statement, what)
    {
        Sql::Query q(db);
        // Ascending constraint type puts FOREIGN KEY before UNIQUE and plain indexes, whose type
        // is null, last. A foreign key is therefore gone before any unique key it may refer to is
        // dropped.
        if (!q.exec(QStringLiteral(
                "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), TRIM(C.RDB$CONSTRAINT_NAME), "
                "TRIM(C.RDB$CONSTRAINT_TYPE) FROM RDB$INDICES I LEFT JOIN RDB$RELATION_CONSTRAINTS C ON "
                "C.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND "
                "(C.RDB$CONSTRAINT_TYPE IS NULL OR C.RDB$CONSTRAINT_TYPE <> 'PRIMARY KEY') "
                "ORDER BY C.RDB$CONSTRAINT_TYPE NULLS LAST"))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError()));
            return 1;
        }
        while (q.next()) {
            const QString index = q.value(0).toString(), table = q.value(1).toString();
            const QString constraint = q.value(2).toString();
            // A plain index is dropped by name; an index that belongs to a constraint goes when
            // that constraint is dropped.
            if (constraint.isEmpty())
                ddl.append({QStringLiteral("DROP INDEX ") + index, index});
            else
                ddl.append({QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP CONSTRAINT ") + constraint,
                            constraint});
        }
    }
    for (const auto &d : ddl) {
        Sql::Query q(db);
        // The first failure stops the loop; drops already done stay done.
        if (!q.exec(d.first)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(d.first), qPrintable(q.lastError()));
            return 1;
        }
        std::printf("dropped %s\n", qPrintable(d.second));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR MONTH\n", argv[0]);
        return 2;
    }
    // argc is already known to be 3 here, so DIR is argv[2].
    if (QByteArray(argv[1]) == "--drop-indexes") {
        BenchDialogs dialogs;
        // Without SERVER, programFolder writes the bench-ini folder, so the indexes are dropped
        // through the embedded engine.
        qunsetenv("SERVER");
        HostDatabase dm(HostEnvironment::withProgramFolder(programFolder(QDir(QString::fromLocal8Bit(argv[2])).absolutePath())),
                        dialogs);
        return dm.create() ? dropSecondaryIndexes(dm) : 1;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int month = atoi(argv[2]);

    // Started before the databases open, so the total line's seconds, statements and trips include
    // the opening.
    Mark whole;
    whole.start();
    BenchDialogs dialogs;
    HostDatabase dm(HostEnvironment::withProgramFolder(programFolder(dir)), dialogs);
    if (!dm.create())
        return 1;
    whole.print(QStringLiteral("opening the databases"));

    const QString out = dir + QStringLiteral("/bench-month");
    QDir().mkpath(out);
    ExportOptions o = townHallMonth(month, out + QLatin1Char('/'));
    StepObserver steps;
    ExportRun run(dm, dialogs, &steps);
    steps.run = &run;
    configureExport(run);
    // Each check in a copy of the list is wrapped: its original callable is captured by value and
    // timed, and setChecks installs the wrapped list before the run. The name is cut to 28
    // characters so a label such as C12 plus the name fits the 34-wide step column.
    QList<ConsistencyCheck> checks = run.checks();
    for (ConsistencyCheck &c : checks) {
        auto inner = c.run;
        const QString name = QStringLiteral("C%1 %2").arg(c.number).arg(c.name.left(28));
        c.run = [inner, name](RunContext &r) {
            Mark m;
            m.start();
            const CheckOutcome outcome = inner(r);
            m.print(name);
            return outcome;
        };
    }
    run.setChecks(checks);

    Mark export_;
    export_.start();
    const RunOutcome outcome = run.run(o);
    export_.print(QStringLiteral("the run"), QStringLiteral("outcome %1").arg(int(outcome)));

    // Sums the sizes of every named file under the month's folder; a file that was not written
    // counts as 0, because QFile::size gives 0 for a missing file.
    qint64 bytes = 0;
    for (const QString &f : ExportRun::fileNames())
        bytes += QFile(out + QLatin1Char('/') + QString::number(month) + QLatin1Char('/') + f).size();
    std::printf("total month=%d outcome=%d seconds=%.3f run_seconds=%.3f statements=%llu trips=%llu bytes=%lld "
                "peak_mib=%ld errors=%lld\n",
                month, int(outcome), whole.clock.elapsed() / 1000.0, export_.clock.elapsed() / 1000.0,
                static_cast<unsigned long long>(Sql::statementCount() - whole.statements), trips.now() - whole.trips,
                bytes, peakMib(), qint64(run.errorLog().rows().size()));
    return 0;
}
