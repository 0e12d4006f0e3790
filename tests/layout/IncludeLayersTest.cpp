/*
 * Checks the include layering of the program's sources: each folder under src/ gets a rung in a
 * fixed stack, and every quoted include that points to a higher rung, to a neighbour on the same
 * rung, or to a folder outside the stack is reported with its file and line. A file whose folder
 * the stack does not place is also reported. The checker builds a folder-to-rung table from the
 * stack, reads each file line by line, and collects its findings, which report turns into one line
 * each. The first test runs it over the real src/; the second builds a small temporary tree so
 * that the exact messages can be compared.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

// The folders of src/ from the bottom of the stack up; a folder includes its
// own headers and those of the rungs below it. Folders on one rung are
// neighbours and stay apart, except the pairs allowed below.
namespace {

// A folder's rank is its index in this list, and lookups match the exact relative folder path. So
// "export/checks" is placed by its own entry and takes nothing from "export".
const QList<QStringList> &rungs()
{
    static const QList<QStringList> r = {
        {"base"},
        {"config"},
        {"data"},
        {"pcasp"},
        {"court"},
        {"validate", "runs"},
        {"export", "export/checks", "export/entries", "export/registers", "export/reports"},
        {"relations", "utilities"},
        {"widgets"},
        {"relations/ui", "utilities/ui", "export/ui"},
        {"app/ui"},
        {"app", "cli", "diff", "demo", "validate/cli"},
    };
    return r;
}

// The export and its writers and checks are one library: the run calls the
// writers, the writers use the run's services. The reports stay apart.
bool allowedSideways(const QString &from, const QString &to)
{
    // Both ends must be in the set. "export/reports" is left out, so Apart.cpp including
    // export/ErrorLog.h is still reported as neighbours.
    static const QSet<QString> exportLibrary = {"export", "export/checks", "export/entries", "export/registers"};
    return exportLibrary.contains(from) && exportLibrary.contains(to);
}

struct Violation {
    QString where; // file:line
    QString text;
};

// Every include of a project header that points up the stack or sideways,
// and every folder of src/ the stack does not place.
QList<Violation> violations(const QString &srcRoot)
{
    // If a folder were listed on two rungs, the later index would overwrite the earlier one.
    QHash<QString, int> rank;
    for (int i = 0; i < rungs().size(); ++i)
        for (const QString &f : rungs()[i])
            rank.insert(f, i);

    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"));
    QList<Violation> found;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorting the paths keeps the report order stable, for example base/Odd.h before data/Up.cpp,
    // as the expected text needs.
    files.sort();
    for (const QString &path : files) {
        const QString rel = root.relativeFilePath(path);
        const QString folder = QFileInfo(rel).path();
        if (!rank.contains(folder)) {
            found.append({QStringLiteral("src/") + rel, QStringLiteral("folder \"%1\" has no place in the stack").arg(folder)});
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            found.append({QStringLiteral("src/") + rel, QStringLiteral("cannot be read")});
            continue;
        }
        QTextStream in(&f);
        int line = 0;
        while (!in.atEnd()) {
            const QString text = in.readLine();
            ++line;
            const QRegularExpressionMatch m = include.match(text);
            if (!m.hasMatch())
                continue;
            const QString header = m.captured(1);
            // A header named without a slash is taken to be in the includer's own folder and is
            // never checked.
            if (!header.contains(QLatin1Char('/')))
                continue; // a header of the same folder
            const QString target = QFileInfo(header).path();
            if (target == folder || allowedSideways(folder, target))
                continue;
            const QString where = QStringLiteral("src/%1:%2").arg(rel).arg(line);
            // Outside the stack is tested first, then higher, then equal. A lower rank passes
            // silently. For example, data (rank 2) including export (rank 6) gives "export is
            // above data".
            if (!rank.contains(target))
                found.append({where, QStringLiteral("includes \"%1\" from a folder outside the stack").arg(header)});
            else if (rank.value(target) > rank.value(folder))
                found.append({where, QStringLiteral("includes \"%1\": %2 is above %3").arg(header, target, folder)});
            else if (rank.value(target) == rank.value(folder))
                found.append({where, QStringLiteral("includes \"%1\": %2 and %3 are neighbours").arg(header, target, folder)});
        }
    }
    return found;
}

QString report(const QList<Violation> &list)
{
    QString s;
    for (const Violation &v : list)
        s += v.where + QStringLiteral(": ") + v.text + QLatin1Char('\n');
    return s;
}

// A small tree of src/ with the given files, each "path" -> "content".
class Tree {
public:
    // Parent folders are created as needed, and each file's content is written as UTF-8.
    explicit Tree(const QHash<QString, QString> &files)
    {
        m_root = m_dir.path();
        for (auto i = files.cbegin(); i != files.cend(); ++i) {
            const QString path = m_root + QLatin1Char('/') + i.key();
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(i.value().toUtf8());
        }
    }
    QString root() const { return m_root; }

private:
    // The temporary directory and its files last exactly as long as the Tree, so root() is only
    // valid during that time.
    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST(IncludeLayers, EveryIncludeOfTheProgramPointsDownTheStack)
{
    const QList<Violation> found = violations(QStringLiteral(SAGRES_SOURCE_DIR "/src"));
    EXPECT_TRUE(found.isEmpty()) << report(found).toStdString();
}

TEST(IncludeLayers, UpwardSidewaysAndUnplacedAreNamedWithFileAndLine)
{
    // Ok.cpp includes its own folder and lower rungs, and Inside.cpp stays within the export
    // library, so neither appears in the expected report.
    const Tree tree({
        {"data/Ok.cpp", "#include \"data/Ok.h\"\n#include \"config/IniFile.h\"\n#include \"base/XmlText.h\"\n"},
        {"data/Up.cpp", "#include <QString>\n\n#include \"export/ExportRun.h\"\n"},
        {"relations/Side.cpp", "// one\n#include \"utilities/QuerySearch.h\"\n"},
        {"export/entries/Inside.cpp", "#include \"export/ExportRun.h\"\n#include \"export/registers/BankWriters.h\"\n"},
        {"export/reports/Apart.cpp", "#include \"export/ErrorLog.h\"\n"},
        {"newfolder/X.cpp", "#include \"base/XmlText.h\"\n"},
        {"base/Odd.h", "#include \"somewhere/Else.h\"\n"},
    });
    const QString text = report(violations(tree.root()));
    EXPECT_EQ(text.toStdString(),
              "src/base/Odd.h:1: includes \"somewhere/Else.h\" from a folder outside the stack\n"
              "src/data/Up.cpp:3: includes \"export/ExportRun.h\": export is above data\n"
              "src/export/reports/Apart.cpp:1: includes \"export/ErrorLog.h\": export and export/reports are "
              "neighbours\n"
              "src/newfolder/X.cpp: folder \"newfolder\" has no place in the stack\n"
              "src/relations/Side.cpp:2: includes \"utilities/QuerySearch.h\": utilities and relations are "
              "neighbours\n");
}
