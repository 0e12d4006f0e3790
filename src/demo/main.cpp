/*
 * Command-line entry of the demo generator. It parses --out, --scale, --force and --with-faults,
 * and refuses to replace existing host or PCASP databases unless --force is given. It then runs
 * DemoGenerator on the folder and reports the files written, the rows per table and the columns
 * left out. With --with-faults, DemoFaults::plant runs after a successful generation and prints
 * the export arguments for each installation it made. Exit code 2 means bad usage, 1 means an
 * existing database or a failure, and 0 means success.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include "demo/DemoFaults.h"
#include "config/LaunchContract.h"
#include "demo/DemoGenerator.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sagres-demo"));
    QCoreApplication::setApplicationVersion(LaunchContract::programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates a demo installation (ZELT.INI, host and PCASP databases, court code tables)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder to create the demo in."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QStringLiteral("Volume multiplier (default 1)."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption forceOption(QStringLiteral("force"), QStringLiteral("Replace existing databases."));
    const QCommandLineOption faultsOption(
        QStringLiteral("with-faults"),
        QStringLiteral("Plant faults so that every consistency check of the export fires (see the list printed)."));
    parser.addOptions({outOption, scaleOption, forceOption, faultsOption});
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    // A value made only of blanks counts as missing.
    if (!parser.isSet(outOption) || parser.value(outOption).trimmed().isEmpty()) {
        err << "sagres-demo: --out DIR is required\n";
        return 2;
    }
    bool ok = false;
    const int scale = parser.value(scaleOption).toInt(&ok);
    // toInt fails on "1.5" or "x", which leaves ok false, so these are rejected along with values
    // outside 1 to 1000.
    if (!ok || scale < 1 || scale > 1000) {
        err << "sagres-demo: --scale must be a whole number from 1 to 1000\n";
        return 2;
    }
    // A relative path is resolved against the current directory, so the generator and all messages
    // use absolute paths.
    const QString folder = QDir(parser.value(outOption)).absolutePath();
    if (!parser.isSet(forceOption)) {
        // Both databases are checked, and the first one that exists ends the program with code 1.
        for (const QString &db : {DemoGenerator::hostDatabasePath(folder), DemoGenerator::pcaspDatabasePath(folder)})
            if (QFileInfo::exists(db)) {
                err << "sagres-demo: " << db << " already exists (use --force to replace it)\n";
                return 1;
            }
    }

    QElapsedTimer timer;
    timer.start();
    DemoGenerator generator;
    QString error;
    if (!generator.generate(folder, scale, &error)) {
        err << "sagres-demo: " << error << "\n";
        return 1;
    }
    for (const QString &f : generator.files())
        out << "wrote " << f << "\n";
    const QMap<QString, int> &counts = generator.rowCounts();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        out << "  " << it.key() << ": " << it.value() << " rows\n";
    // Columns left out go to stderr but do not change the exit code.
    for (const QString &m : generator.missingColumns())
        err << "sagres-demo: not in the database, left out: " << m << "\n";
    // Faults are planted in the same folder, and only after the generation succeeded.
    if (parser.isSet(faultsOption)) {
        QList<DemoFaults::Installation> made;
        if (!DemoFaults::plant(folder, &made, &error)) {
            err << "sagres-demo: " << error << "\n";
            return 1;
        }
        out << "faults planted; export these to meet each check:\n";
        for (const DemoFaults::Installation &i : made)
            out << "  " << i.checks << ": --ini-dir " << i.folder << " --month " << i.month << "  (" << i.what
                << ")\n";
    }
    // Milliseconds are divided by 1000 with one decimal, so 2345 ms prints "2.3 s".
    out << "done in " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
    return 0;
}
