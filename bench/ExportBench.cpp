// Times the generation of a municipality and full exports of its months,
// element by element and per file, with the statements each costs, and
// reports the peak memory. Usage: bench_export [scale] [folder]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

#include "config/HostEnvironment.h"
#include "data/Sql.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "demo/DemoGenerator.h"
#include "export/ExportRun.h"
#include "export/ExportSetup.h"

#include "BenchSupport.h"

namespace {

// The file each element goes to; anything else is the accounting entries'.
QString fileOf(const QString &element)
{
    // Element names whose timings are added to CadastrosAuxiliares.xml. The match is exact and
    // case-sensitive, so a name found in neither list falls through to the
    // LancamentosContabeis.xml total rather than failing.
    static const QStringList auxiliary = {"Orcamento",  "UnidadeOrcamentaria", "Programas",
                                          "Acao",       "CadastroContaBancaria", "Decreto",
                                          "ConciliacaoBancaria", "Fornecedor", "AgentePolitico",
                                          "Ordenador",  "Gestor"};
    // Elements counted under EmpenhoseRP.xml; this list is checked after the auxiliary one, so a
    // name in both would count as auxiliary.
    static const QStringList commitments = {"Empenho", "Retencao", "RestosApagar", "RetencaoRP"};
    if (auxiliary.contains(element))
        return QStringLiteral("CadastrosAuxiliares.xml");
    if (commitments.contains(element))
        return QStringLiteral("EmpenhoseRP.xml");
    return QStringLiteral("LancamentosContabeis.xml");
}

// Prints how long each element took and the statements it ran (each a
// round trip to a server), and adds them up per file.
struct TimingObserver : ExportObserver {
    // Running total for one output file, summed over its elements in statusRowChanged.
    struct Cost {
        double seconds = 0;
        quint64 statements = 0;
    };
    // Set by main just after the ExportRun is built, because the run is constructed with this
    // observer; statusRowChanged dereferences it whenever a row is reported as not added.
    ExportRun *run = nullptr;
    QElapsedTimer clock;
    quint64 statementsAtStart = 0;
    QMap<QString, Cost> perFile;

    // One clock and one statement mark serve all rows. An added row restarts both, and the next
    // non-added call charges everything since then to the row at index, so the timings are right
    // only while one element runs at a time.
    void statusRowChanged(int index, bool added) override
    {
        if (added) {
            clock.restart();
            statementsAtStart = Sql::statementCount();
            return;
        }
        const StatusRow &row = run->status().rows().at(index);
        const double seconds = clock.elapsed() / 1000.0;
        const quint64 statements = Sql::statementCount() - statementsAtStart;
        std::printf("    %-24s %8.3f s %6llu statements  %s\n", qPrintable(row.element), seconds,
                    static_cast<unsigned long long>(statements), qPrintable(row.registros));
        // QMap keeps its keys sorted, so main prints the file totals in alphabetical order, not in
        // export order.
        Cost &c = perFile[fileOf(row.element)];
        c.seconds += seconds;
        c.statements += statements;
    }
};

// ru_maxrss is in kilobytes on Linux; main divides by 1024 to print MiB.
long peakMemoryKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A missing scale gives 10; a non-numeric one makes atoi return 0, which is raised to the
    // minimum of 1.
    const int scale = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    // Created even when a folder is given, and removed with its contents when main returns.
    QTemporaryDir tmp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.filePath(QStringLiteral("bench"));

    QElapsedTimer t;
    t.start();
    DemoGenerator generator;
    QString error;
    if (!generator.generate(folder, scale, &error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("scale %d: generated in %.2f s\n", scale, t.elapsed() / 1000.0);

    BenchDialogs dialogs;
    HostDatabase dm(HostEnvironment::withProgramFolder(folder), dialogs);
    if (!dm.create())
        return 1;
    QDir().mkpath(folder + QStringLiteral("/saida"));
    // Each month gets its own observer and run, so the per-file totals printed below cover that
    // month alone.
    for (int month : {1, 3, 12}) {
        ExportOptions o = townHallMonth(month, folder + QStringLiteral("/saida/"));
        TimingObserver timing;
        ExportRun run(dm, dialogs, &timing);
        timing.run = &run;
        configureExport(run);
        t.restart();
        // Counted around the whole run, so this total includes statements outside the element rows
        // and can exceed the sum of the file lines.
        const quint64 before = Sql::statementCount();
        const RunOutcome outcome = run.run(o);
        std::printf("month %2d: exported in %.3f s, %llu statements (outcome %d, %lld errors logged)\n", month,
                    t.elapsed() / 1000.0, static_cast<unsigned long long>(Sql::statementCount() - before),
                    int(outcome), qint64(run.errorLog().rows().size()));
        for (auto it = timing.perFile.cbegin(); it != timing.perFile.cend(); ++it)
            std::printf("    %-24s %8.3f s %6llu statements (its elements)\n", qPrintable(it.key()),
                        it.value().seconds, static_cast<unsigned long long>(it.value().statements));
    }
    std::printf("peak memory: %ld MiB\n", peakMemoryKb() / 1024);
    return 0;
}
