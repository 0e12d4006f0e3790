/*
 * Runs the export command line and sagres-diff as separate processes against a copy of the demo
 * installation, then checks what they leave behind. That covers the MANIFEST.json beside each
 * month's files and the anterior/ folder a repeated run moves the previous set into. It also
 * covers the diff between two runs, the multi-month summary table and the exit codes for usage and
 * read errors. expectManifestMatches recomputes each listed file's size, SHA-256, element counts
 * and record count from the bytes, counting with regular expressions rather than the program's
 * reader. The diff tests call compareMonths in-process and also run sagres-diff on the same
 * folders, so both the result and its printed report are checked.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "runs/RunDiff.h"

namespace {

// Builds the flags for one export of entity 1 into demo/saida, answering every question with
// continue. cpfGestor can be swapped so two runs differ in that option alone. months carries
// --month or --months with their values and goes last.
QStringList exportArgs(const QString &demo, const QStringList &months, const QString &cpfGestor = TestCpfGestor)
{
    return QStringList{"--ini-dir", demo, "--entity", "1", "--out", demo + "/saida", "--on-question", "continue",
                       "--user", "tester", "--cpf-contador", TestCpfContador, "--cpf-gestor", cpfGestor}
           + months;
}

// Starts the diff binary at the path fixed at build time and waits up to 120000 ms. A timeout is
// recorded as a failure, but the exit code and both outputs, decoded as UTF-8, are still returned.
CliResult runDiff(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SAGRES_DIFF_PATH), args);
    EXPECT_TRUE(p.waitForFinished(120000)) << "sagres-diff " << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The ASSERTs here end only this helper, not the calling test; the caller goes on even if the file
// was not fully written.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// When the text is not a JSON object a failure is recorded and an empty object comes back, so
// later lookups give null values rather than crashing.
QJsonObject manifestOf(const QString &folder)
{
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(folder + "/MANIFEST.json"));
    EXPECT_TRUE(doc.isObject()) << folder.toStdString();
    return doc.object();
}

// The record elements of a file counted apart from the program's reader: the
// root's children at their indentation, the entries' items and the
// current-account details by their prefix.
QMap<QString, qint64> countedByText(const QString &xml)
{
    QMap<QString, qint64> counts;
    // A root child is a line of exactly two spaces and an opening tag with nothing after it, such
    // as "  <Empenho>". Deeper elements and tags holding a value on the same line do not match.
    // Both patterns are static so they are compiled once.
    static const QRegularExpression child("^  <([A-Za-z]+)>$", QRegularExpression::MultilineOption);
    // Every opening tag with the cc: prefix counts, at any depth.
    static const QRegularExpression detail("<(cc:[A-Za-z]+)>");
    for (const QRegularExpressionMatch &m : child.globalMatch(xml))
        ++counts[m.captured(1)];
    for (const QRegularExpressionMatch &m : detail.globalMatch(xml))
        ++counts[m.captured(1)];
    // Added only when non-zero, so a file with no items has no key for them rather than a zero;
    // the comparison with the manifest's map is exact.
    if (const qint64 items = xml.count("<LancamentoContabilItem>"))
        counts["LancamentoContabilItem"] = items;
    return counts;
}

// Checks the manifest of folder against the files beside it.
void expectManifestMatches(const QString &folder)
{
    SCOPED_TRACE(folder.toStdString());
    const QJsonObject manifest = manifestOf(folder);
    QStringList listed;
    // Each listed file must exist with content, and match the manifest in size, lowercase hex
    // SHA-256 and element counts.
    for (const QJsonValue &v : manifest["files"].toArray()) {
        const QJsonObject f = v.toObject();
        const QString name = f["name"].toString();
        listed << name;
        const QByteArray bytes = readAll(folder + "/" + name);
        // ASSERT here leaves the whole helper, so an empty file skips the checks of the files
        // after it.
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_EQ(f["size"].toInteger(), bytes.size()) << name.toStdString();
        EXPECT_EQ(f["sha256"].toString(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        QMap<QString, qint64> counts;
        const QJsonObject elements = f["elements"].toObject();
        for (auto it = elements.begin(); it != elements.end(); ++it)
            counts.insert(it.key(), it.value().toInteger());
        EXPECT_EQ(counts, countedByText(QString::fromUtf8(bytes))) << name.toStdString();
        // Records are the root's children minus any PrestacaoContas element. A file with 5 "
        // <Empenho>" lines and one "  <PrestacaoContas>" line has 5 records.
        EXPECT_EQ(f["records"].toInteger(), QString::fromUtf8(bytes).count(QRegularExpression(
                                                "^  <(?!PrestacaoContas>)[A-Za-z]+>$", QRegularExpression::MultilineOption)));
    }
    QStringList present;
    // MonthFileNames fixes the order, so the manifest must list exactly the files present, no more
    // and no fewer, in that order.
    for (const QString &name : MonthFileNames)
        if (QFile::exists(folder + "/" + name))
            present << name;
    EXPECT_EQ(listed, present);
}

class Runs : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // An empty path means the copy failed, and error says why.
        demo = DemoInstallation::copyInto(dir.file("demo"), &error);
        ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
        // The output folder must exist before the command writes into it.
        QDir().mkpath(demo + "/saida");
    }

    TestDir dir;
    QString demo;
};

} // namespace

// The manifest beside a month's files gives each file's size, SHA-256 and
// element counts as the files hold them, the options with the CPFs masked,
// and the run; a second run moves the whole previous set, manifest and all,
// to anterior/.
TEST_F(Runs, ManifestHashesAndCountsMatchTheFiles)
{
    // The demo's January exports with errors, which the command ends with exit code 1; the
    // manifest's result below says the same.
    const CliResult first = runCli(exportArgs(demo, {"--month", "1"}));
    ASSERT_EQ(first.exitCode, 1) << first.err.toStdString();
    const QString month = demo + "/saida/1";
    expectManifestMatches(month);

    const QJsonObject m = manifestOf(month);
    const QJsonObject options = m["options"].toObject();
    EXPECT_EQ(options["month"].toInt(), 1);
    EXPECT_EQ(options["year"].toString(), "2014");
    EXPECT_EQ(options["entity"].toString(), "1");
    EXPECT_EQ(options["unit"].toString(), "101");
    EXPECT_TRUE(options["consolidated"].toBool());
    EXPECT_EQ(options["statementPlan"].toString(), "set");
    // The CPFs appear masked, with only their last digits visible. The loop below then checks that
    // none of the four strings, with or without punctuation, appears anywhere in the manifest.
    EXPECT_EQ(options["cpfContador"].toString(), "***.***.*77-35");
    EXPECT_EQ(options["cpfGestor"].toString(), "***.***.*47-25");
    const QString text = QString::fromUtf8(readAll(month + "/MANIFEST.json"));
    for (const char *whole : {"11144477735", "111.444.777", "52998224725", "529.982.247"})
        EXPECT_FALSE(text.contains(whole)) << whole;
    EXPECT_EQ(m["user"].toString(), "tester");
    EXPECT_EQ(m["database"].toString(), demo + "/ARQ2014/ZELT2014.FDB");
    // The version is the second space-separated word of --version's output, trimmed.
    EXPECT_EQ(m["version"].toString(), runCli({"--version"}).out.section(' ', 1).trimmed());
    EXPECT_EQ(m["result"].toString(), "written-with-errors");
    // errorsLogged must equal the count printed as "(N erros)" on the run's output.
    const QRegularExpressionMatch logged = QRegularExpression("\\((\\d+) erros\\)").match(first.out);
    ASSERT_TRUE(logged.hasMatch()) << first.out.toStdString();
    EXPECT_EQ(m["errorsLogged"].toInt(), logged.captured(1).toInt());
    const QDateTime started = QDateTime::fromString(m["started"].toString(), Qt::ISODate);
    const QDateTime ended = QDateTime::fromString(m["ended"].toString(), Qt::ISODate);
    ASSERT_TRUE(started.isValid() && ended.isValid()) << text.toStdString();
    EXPECT_LE(started, ended);
    // A first run leaves no anterior folder and prints nothing about one.
    EXPECT_FALSE(QFile::exists(month + "/anterior"));
    EXPECT_FALSE(first.out.contains("Exportação anterior")) << first.out.toStdString();

    // Kept to prove the second run moves the first run's files rather than rewriting them.
    const QByteArray firstAux = readAll(month + "/CadastrosAuxiliares.xml");
    // TestCpfContador is passed as the gestor, so the new manifest can be told from the moved one.
    const CliResult second = runCli(exportArgs(demo, {"--month", "1"}, TestCpfContador));
    ASSERT_EQ(second.exitCode, 1) << second.err.toStdString();
    // The line names the moved folder and gives a ready sagres-diff command comparing it with the
    // new files.
    EXPECT_TRUE(second.out.contains("\nExportação anterior: " + month + "/anterior/ (sagres-diff " + month
                                    + "/anterior/ " + month + "/)\n"))
        << second.out.toStdString();
    expectManifestMatches(month);
    expectManifestMatches(month + "/anterior");
    EXPECT_EQ(readAll(month + "/anterior/CadastrosAuxiliares.xml"), firstAux);
    // An unchanged end time shows the moved manifest is the first run's own, not written anew.
    EXPECT_EQ(manifestOf(month + "/anterior")["ended"], m["ended"]);
    // The moved set holds the three month files and the manifest, with no anterior of its own
    // nested inside.
    EXPECT_EQ(filesUnder(month + "/anterior"),
              QStringList({"CadastrosAuxiliares.xml", "EmpenhoseRP.xml", "LancamentosContabeis.xml", "MANIFEST.json"}));
    // The new manifest records the second run's options, so its gestor shows the contador's mask.
    EXPECT_EQ(manifestOf(month)["options"].toObject()["cpfGestor"].toString(), "***.***.*77-35");
}

// Two exports of January, between them one commitment's value raised, one
// entry added to the court journal and one supplier recorded as sent in an
// earlier month: the diff lists those three records, and the changed element
// with its old and new values.
TEST_F(Runs, DiffOfTwoRunsListsExactlyTheChangedAddedAndRemovedRecords)
{
    const CliResult first = runCli(exportArgs(demo, {"--month", "1"}));
    ASSERT_EQ(first.exitCode, 1) << first.err.toStdString();
    const QString month = demo + "/saida/1";
    const QString db = demo + "/ARQ2014/ZELT2014.FDB";

    // The first supplier's key from the first run, needed to build the removed record's line.
    const QRegularExpressionMatch supplier =
        QRegularExpression("<Fornecedor>\\n    <cpfCnpjCredor>(\\d+)<").match(readAll(month + "/CadastrosAuxiliares.xml"));
    ASSERT_TRUE(supplier.hasMatch());
    // Captures the unit and the value of commitment number 2 from the first run, with the match
    // running across lines. The unit must be the Empenho's first child.
    const QRegularExpressionMatch commitment = QRegularExpression(
        "<Empenho>\\n    <codigoUnidOrcamentaria>(\\d+)<.*?<numeroEmpenho>0*2</numeroEmpenho>.*?"
        "<valorEmpenho>([0-9.]+)</valorEmpenho>",
        QRegularExpression::DotMatchesEverythingOption).match(readAll(month + "/EmpenhoseRP.xml"));
    ASSERT_TRUE(commitment.hasMatch());
    // Entry 1 again as entry 99999, every column copied but the number.
    QStringList columns;
    {
        // The connection is confined to this block, so the column list is read before the changes
        // below are written.
        Connections::Scoped c("runs-columns", db, DbSettings::fromEnvironment());
        ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
        // LIST joins the trimmed column names of CONDIA_TCE with commas, which are then split into
        // a list.
        columns = firstValue(c.db(), "SELECT LIST(TRIM(RDB$FIELD_NAME), ',') FROM RDB$RELATION_FIELDS "
                                     "WHERE RDB$RELATION_NAME = 'CONDIA_TCE'")
                      .split(',');
    }
    ASSERT_TRUE(columns.contains("SEQ_SAGRES"));
    QStringList copied = columns;
    // Same columns in the same order, but SEQ_SAGRES is replaced by the literal 99999, so INSERT
    // ... SELECT copies row 1 under that number.
    copied.replace(copied.indexOf("SEQ_SAGRES"), "99999");
    TestDatabase::exec(db, "UPDATE DESPES SET VADEM = VADEM + 1 WHERE PKEMP = 2;\n"
                           "INSERT INTO CONDIA_TCE (" + columns.join(',') + ") SELECT " + copied.join(',')
                               + " FROM CONDIA_TCE WHERE SEQ_SAGRES = 1;\n"
                                 "UPDATE SAGRES_FORNECEDOR SET REF = '12.2013' WHERE CPFCNPJ = '"
                               + supplier.captured(1) + "';\n");

    const CliResult second = runCli(exportArgs(demo, {"--month", "1"}));
    ASSERT_EQ(second.exitCode, 1) << second.err.toStdString();
    MonthDiff diff;
    QString error;
    ASSERT_EQ(compareMonths(month + "/anterior", month, &diff, &error), DiffStatus::Done) << error.toStdString();
    // The report is printed on failure so the unexpected records can be seen.
    ASSERT_EQ(diff.changes.size(), 3) << diff.text().toStdString();
    EXPECT_EQ(diff.count(RecordChange::Kind::Added), 1);
    EXPECT_EQ(diff.count(RecordChange::Kind::Removed), 1);
    EXPECT_EQ(diff.count(RecordChange::Kind::Changed), 1);

    // sagres-diff exits with 1 when it finds differences.
    const CliResult r = runDiff({month + "/anterior", month});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    QStringList listed;
    // Record headers are indented two spaces and field lines six, so this keeps only the headers.
    // The comparison below also fixes their order: removed, then added, then changed.
    for (const QString &line : r.out.split('\n'))
        if (line.startsWith("  ") && !line.startsWith("      "))
            listed << line.trimmed();
    EXPECT_EQ(listed, QStringList({"- removido Fornecedor [cpfCnpjCredor=" + supplier.captured(1) + "]",
                                   "+ incluído LancamentoContabil [numeroRegiOuLancamento=00099999]",
                                   "~ alterado Empenho [codigoUnidOrcamentaria=" + commitment.captured(1)
                                       + ", numeroEmpenho=0000002]"}))
        << r.out.toStdString();
    // The value one more, in the file's form.
    const qint64 cents = QString(commitment.captured(2)).remove('.').toLongLong() + 100;
    const QString raised = QString("%1.%2").arg(cents / 100, 13, 10, QChar('0')).arg(cents % 100, 2, 10, QChar('0'));
    EXPECT_TRUE(r.out.contains("\n      valorEmpenho: " + commitment.captured(2) + " -> " + raised + "\n"))
        << r.out.toStdString();
    // Exactly one field line appears in the report: the raised value.
    EXPECT_EQ(r.out.count("\n      "), 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("Diferenças: 1 incluídos, 1 removidos, 1 alterados\n")) << r.out.toStdString();

    // A month against itself, and a run against a run of the same data.
    EXPECT_EQ(runDiff({month, month}).exitCode, 0);
    // A third run moves the second run's files to anterior; nothing changed between them, so the
    // diff finds nothing.
    const CliResult third = runCli(exportArgs(demo, {"--month", "1"}));
    ASSERT_EQ(third.exitCode, 1) << third.err.toStdString();
    const CliResult same = runDiff({month + "/anterior", month});
    EXPECT_EQ(same.exitCode, 0) << same.out.toStdString();
    EXPECT_TRUE(same.out.endsWith("Nenhuma diferença.\n")) << same.out.toStdString();
}

// Within an entry, items have no key: one whose value changed is shown with
// both values, one that went away as removed.
TEST(RunDiff, PairsTheItemsOfAnEntry)
{
    TestDir dir;
    const QString before = dir.file("antes"), after = dir.file("depois");
    QDir().mkpath(before);
    QDir().mkpath(after);
    // Builds entry 7 with one item whose value varies, holding a generic current-account detail,
    // and optionally a second item of type 2 worth 5.00.
    const auto entry = [](const char *firstValue, bool second) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LancamentosContabeis xmlns=\"lan\" xmlns:cc=\"cc\">\n"
                         "  <LancamentoContabil>\n    <numeroRegiOuLancamento>00000007</numeroRegiOuLancamento>\n"
                         "    <LancamentoContabilItem>\n      <tipoNatuLancamento>1</tipoNatuLancamento>\n"
                         "      <valorLancado>";
        xml += firstValue;
        xml += "</valorLancado>\n      <ContaCorrente>\n        <cc:ContaGenerica>\n"
               "          <codigoContContabil>111</codigoContContabil>\n        </cc:ContaGenerica>\n"
               "      </ContaCorrente>\n    </LancamentoContabilItem>\n";
        if (second)
            xml += "    <LancamentoContabilItem>\n      <tipoNatuLancamento>2</tipoNatuLancamento>\n"
                   "      <valorLancado>5.00</valorLancado>\n    </LancamentoContabilItem>\n";
        xml += "  </LancamentoContabil>\n</LancamentosContabeis>\n";
        return xml;
    };
    // Before: the first item at 10.00 plus the second item. After: the first item at 12.50 and no
    // second item.
    writeFile(before + "/LancamentosContabeis.xml", entry("10.00", true));
    writeFile(after + "/LancamentosContabeis.xml", entry("12.50", false));
    MonthDiff diff;
    QString error;
    ASSERT_EQ(compareMonths(before, after, &diff, &error), DiffStatus::Done) << error.toStdString();
    ASSERT_EQ(diff.changes.size(), 1);
    EXPECT_EQ(diff.changes[0].key, "numeroRegiOuLancamento=00000007");
    // The kept item is named by its type and account path and shows both values. The item that
    // went away is one change named "item", with its old summary and no new value.
    const QList<FieldChange> expected = {
        {"item (tipoNatuLancamento=1, ContaGenerica/codigoContContabil=111) valorLancado", "10.00", "12.50"},
        {"item", "(tipoNatuLancamento=2) valorLancado=5.00", QString(), true, false}};
    EXPECT_EQ(diff.changes[0].fields, expected) << diff.text().toStdString();
}

// Each changed value is shown on its own line, its line breaks written out.
TEST(RunDiff, ShowsEachValueOnOneLine)
{
    TestDir dir;
    const QString before = dir.file("antes"), after = dir.file("depois");
    QDir().mkpath(before);
    QDir().mkpath(after);
    const auto supplier = [](const char *name) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CadastrosAuxiliares>\n  <Fornecedor>\n"
                          "    <cpfCnpjCredor>12345678000195</cpfCnpjCredor>\n    <nomeDenoOuRazaJuridica>")
               + name + "</nomeDenoOuRazaJuridica>\n  </Fornecedor>\n</CadastrosAuxiliares>\n";
    };
    writeFile(before + "/CadastrosAuxiliares.xml", supplier("ACME"));
    // The new name holds a real newline, a backslash, and the character reference &#13;, which an
    // XML parser reads as a carriage return.
    writeFile(after + "/CadastrosAuxiliares.xml", supplier("ACME\nLTDA\\&#13;"));
    MonthDiff diff;
    QString error;
    ASSERT_EQ(compareMonths(before, after, &diff, &error), DiffStatus::Done) << error.toStdString();
    ASSERT_EQ(diff.changes.size(), 1);
    // The change keeps the raw text: newline, backslash and carriage return as characters.
    EXPECT_EQ(diff.changes[0].fields, QList<FieldChange>({{"nomeDenoOuRazaJuridica", "ACME", "ACME\nLTDA\\\r"}}));
    EXPECT_TRUE(diff.text().contains("\n  ~ alterado Fornecedor [cpfCnpjCredor=12345678000195]\n"
                                     "      nomeDenoOuRazaJuridica: ACME -> ACME\\nLTDA\\\\\\r\n"))
        << diff.text().toStdString();
}

// sagres-diff's usage errors give 6, a file it cannot read 5.
TEST(RunDiff, UsageAndUnreadableFiles)
{
    TestDir dir;
    const QString a = dir.file("a"), b = dir.file("b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    // The help text exits with 0 and lists exit code 6.
    const CliResult help = runDiff({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("6  uso incorreto")) << help.out.toStdString();

    // No folders, one folder, three folders, an unknown flag, and a second folder that does not
    // exist.
    const QList<QStringList> usage = {{}, {a}, {a, b, a}, {"--bogus", a, b}, {a, dir.file("nowhere")}};
    for (const QStringList &args : usage) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = runDiff(args);
        EXPECT_EQ(r.exitCode, 6) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Neither folder holds a file of the month.
    CliResult r = runDiff({a, b});
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    // A file cut short.
    writeFile(a + "/EmpenhoseRP.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EmpenhoseRP>\n  <Empenho>\n");
    writeFile(b + "/EmpenhoseRP.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EmpenhoseRP/>\n");
    r = runDiff({a, b});
    EXPECT_EQ(r.exitCode, 5) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("EmpenhoseRP.xml")) << r.err.toStdString();
    r = runDiff({b, a});
    EXPECT_EQ(r.exitCode, 5) << r.out.toStdString();
}

// --months 1-3 writes the three month folders, each with its manifest, and
// one table whose counts are the manifests'; the exit code is the worst
// month's, and a month ended by a check stops the others only when asked.
TEST_F(Runs, MonthsRunsEachMonthAndEndsWithOneTable)
{
    // Exit code 1, as every month is written with errors.
    const CliResult r = runCli(exportArgs(demo, {"--months", "1-3"}));
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    // The row for month m is m lines below the header, as the months 1 to 3 follow one another.
    const qsizetype header = lines.indexOf(QRegularExpression("^Mês +Resultado +CadastrosAuxiliares +"
                                                              "LancamentosContabeis +EmpenhoseRP +Erros +Tempo$"));
    ASSERT_GE(header, 0) << r.out.toStdString();
    for (int month = 1; month <= 3; ++month) {
        SCOPED_TRACE(month);
        const QString folder = demo + "/saida/" + QString::number(month);
        expectManifestMatches(folder);
        const QJsonObject m = manifestOf(folder);
        EXPECT_EQ(m["options"].toObject()["month"].toInt(), month);
        QStringList counts;
        // The counts come from each manifest, with "-" for a file the manifest does not list.
        for (const QString &name : MonthFileNames) {
            QString cell = "-";
            for (const QJsonValue &f : m["files"].toArray())
                if (f.toObject()["name"].toString() == name)
                    cell = QString::number(f.toObject()["records"].toInteger());
            counts << cell;
        }
        // Cells are split on two or more spaces, so "gerado com erros (1)" stays one cell.
        const QStringList row = lines.value(header + month).split(QRegularExpression(" {2,}"));
        ASSERT_EQ(row.size(), 7) << lines.value(header + month).toStdString();
        // The month is padded to two digits, such as "01".
        EXPECT_EQ(row[0], QString("%1").arg(month, 2, 10, QChar('0')));
        EXPECT_EQ(row[1], "gerado com erros (1)");
        EXPECT_EQ(row.mid(2, 3), counts);
        EXPECT_EQ(row[5], QString::number(m["errorsLogged"].toInt()));
    }
    // The table ends after month 3.
    EXPECT_TRUE(lines.value(header + 4).isEmpty());

    // A unit no entity belongs to ends every month at the entity condition.
    const QStringList ended = exportArgs(demo, {"--months", "4,6", "--unit", "999"});
    // Without --stop-on-error both months 04 and 06 are run and each ends at the check, giving
    // exit code 3.
    CliResult all = runCli(ended);
    EXPECT_EQ(all.exitCode, 3) << all.err.toStdString();
    EXPECT_EQ(all.out.count(QRegularExpression("^0[46] +encerrado por verificação \\(3\\)", QRegularExpression::MultilineOption)), 2)
        << all.out.toStdString();
    // With --stop-on-error month 04 ends the run, month 6 never appears, and month 4 leaves no
    // manifest.
    CliResult first = runCli(ended + QStringList{"--stop-on-error"});
    EXPECT_EQ(first.exitCode, 3) << first.err.toStdString();
    EXPECT_EQ(first.out.count(QRegularExpression("^04 +encerrado", QRegularExpression::MultilineOption)), 1);
    EXPECT_FALSE(first.out.contains(QRegularExpression("^06 ", QRegularExpression::MultilineOption))) << first.out.toStdString();
    EXPECT_FALSE(QFile::exists(demo + "/saida/4/MANIFEST.json"));
}

// Every fault of --months is a usage error, named, before anything opens.
TEST(RunsUsage, MonthListsAreCheckedBeforeAnythingOpens)
{
    TestDir dir;
    // The installation folder does not exist, so any case that got past the usage checks would
    // exit with 5 instead of 6.
    const QStringList base = {"--ini-dir", dir.file("nowhere"), "--entity", "1", "--out", dir.path()};
    // Cases: month zero, a reversed range, month 13, an empty item, overlapping months, a
    // non-number, an empty list, --months with --month, --stop-on-error with a single month, and
    // --months given twice.
    const QList<QStringList> cases = {
        {"--months", "0-3"},  {"--months", "3-1"},          {"--months", "1-13"},
        {"--months", "1,,2"}, {"--months", "1-3,2"},        {"--months", "a"},
        {"--months", ""},     {"--months", "1-3", "--month", "2"}, {"--month", "2", "--stop-on-error"},
        {"--months", "1", "--months", "2"},
    };
    for (const QStringList &c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        const CliResult r = runCli(base + c);
        EXPECT_EQ(r.exitCode, 6) << r.err.toStdString();
        // Each message must name --month; the substring also matches --months.
        EXPECT_TRUE(r.err.contains("--month")) << r.err.toStdString();
    }
    // A good list gets past the usage checks to the missing installation.
    EXPECT_EQ(runCli(base + QStringList{"--months", "1-3,5"}).exitCode, 5);
}
