#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <climits>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "data/Connections.h"
#include "demo/DemoGenerator.h"
#include "export/ExportSetup.h"
#include "export/ReportHeadings.h"
#include "export/reports/ReportRenderer.h"

namespace {

const QStringList &FileNames = MonthFileNames;

// One export of the town hall (entity 1, consolidated), as sagres-export and
// the window run it, with every writer the program has.
struct DemoRun {
    RunOutcome outcome = RunOutcome::Failed;
    QStringList messages;
    QMap<QString, QString> records; // status-list element -> "Registros" ("" when nothing to send)
    QList<ErrorRow> errors;
    QString runFolder;
    QString reportError;
};

DemoRun exportMonth(const QString &installation, int month)
{
    DemoRun r;
    ScriptedDialogs dialogs;
    HostDatabase dm(HostEnvironment::withProgramFolder(installation), dialogs);
    if (!dm.create()) {
        ADD_FAILURE() << "the demo installation does not open: " << dialogs.texts().join('\n').toStdString();
        return r;
    }
    ExportRun run(dm, dialogs);
    configureExport(run);
    // The files are under test here; the consistency checks have their own tests.
    run.setChecks({});
    const ExportOptions o = townHallOptions(dm, installation, month);
    r.outcome = run.run(o);
    r.messages = dialogs.texts();
    for (const StatusRow &s : run.status().rows())
        r.records.insert(s.element, s.registros);
    r.errors = run.errorLog().rows();
    r.runFolder = o.outputFolder + QString::number(month) + "/";
    // The report "Imprimir Erros" shows, from the log as saved.
    ErrorLog saved;
    QString error;
    if (!saved.load(installation + "/" + ErrorLog::fileName(), &error))
        r.reportError = error;
    else if (!ReportRenderer::writePdf(errorReport(saved, dm), installation + "/erros.pdf", &error))
        r.reportError = error;
    return r;
}

// xmllint, a parser of its own, when the machine has it (scripts/install-deps.sh installs it).
void expectXmllintAccepts(const QString &file)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty())
        return;
    QProcess p;
    p.start(xmllint, {"--noout", file});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << file.toStdString() << "\n" << p.readAllStandardError().toStdString();
}

// The tests' copies of the demo installation.
class DemoExport : public ::testing::Test {
protected:
    // A private copy of the demo installation.
    QString installation(const QString &name)
    {
        QString error;
        const QString folder = DemoInstallation::copyInto(dir.file(name), &error);
        EXPECT_FALSE(folder.isEmpty()) << error.toStdString();
        return folder;
    }

    TestDir dir;
};

} // namespace

// What "make demo" exports passes a real XML parser, and the header of every
// file belongs to the root's default namespace, its children to "aux".
TEST_F(DemoExport, FilesParseWithTheHeaderInTheRootsDefaultNamespace)
{
    const QString folder = installation("plain");
    ASSERT_FALSE(folder.isEmpty());
    for (int month : {1, 3}) {
        SCOPED_TRACE(month);
        const DemoRun r = exportMonth(folder, month);
        EXPECT_EQ(r.outcome, RunOutcome::WrittenWithErrors) << r.messages.join('\n').toStdString();
        const QStringList roots = {"aux", "lan", "emp"};
        for (int i = 0; i < FileNames.size(); ++i) {
            SCOPED_TRACE(FileNames[i].toStdString());
            const QString path = r.runFolder + FileNames[i];
            expectXmllintAccepts(path);
            QXmlStreamReader xml(readAll(path));
            ASSERT_TRUE(xml.readNextStartElement());
            EXPECT_EQ(xml.namespaceUri().toString(), roots[i]);
            ASSERT_TRUE(xml.readNextStartElement());
            EXPECT_EQ(xml.qualifiedName().toString(), "PrestacaoContas");
            EXPECT_EQ(xml.namespaceUri().toString(), roots[i]);
            QStringList children;
            while (xml.readNextStartElement()) {
                children << xml.qualifiedName().toString() + "@" + xml.namespaceUri().toString();
                xml.skipCurrentElement();
            }
            const QString p = i == 0 ? "" : "aux:";
            EXPECT_EQ(children, QStringList({p + "codigoUnidGestora@aux", p + "nomeUnidGestora@aux",
                                             p + "cpfContador@aux", p + "cpfGestor@aux", p + "anoReferencia@aux",
                                             p + "mesReferencia@aux", p + "versaoXml@aux"}));
            while (!xml.atEnd())
                xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        }
    }
}

// Every text column the writers read holds hostile text: control characters,
// markup and quotes, the bytes WIN1252 leaves undefined, accents, and as much
// of it as the column takes (longer than the forms the court's layout gives).
// The export writes the three files with the same rows as from clean data, a
// real XML parser reads them, the log reads back and its report renders.
TEST_F(DemoExport, HostileHostTextStopsNoFile)
{
    const QString plain = installation("clean");
    const QString hostile = installation("hostile");
    ASSERT_FALSE(plain.isEmpty() || hostile.isEmpty());
    const QString database = DemoGenerator::hostDatabasePath(hostile);
    {
        Connections::Scoped c("hostile", database, DbSettings::fromEnvironment());
        ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
        QSqlDatabase db = c.db();
        // Equal codes must stay equal: the foreign keys are dropped while
        // both sides change, and codes joined across columns of different
        // widths are cut to the narrowest.
        QStringList drops;
        QSqlQuery fk(db);
        ASSERT_TRUE(fk.exec("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_NAME) FROM "
                            "RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"));
        while (fk.next())
            drops << "ALTER TABLE " + fk.value(0).toString() + " DROP CONSTRAINT " + fk.value(1).toString();
        fk.finish();
        for (const QString &drop : drops) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(drop)) << q.lastError().text().toStdString();
        }

        const QList<QStringList> keyDomains = {
            {"TABUNIDADE.CODLO", "DESDIS.CODLO", "DESORC.CODLO", "DESPES.CODLO_ANT", "CONDIA_TCE.CODLO",
             "CONDIA_TCE.UO", "CONDIA_TCE.ORGAORECEBEDOR", "CONDIA_TCE.ORGAOCONCESSOR", "TABEMPRESA.CODLO_TCE",
             "TCEPI_GESTOR.UNIDADE", "TCEPI_ORDENADOR.UNIDADE"},
            {"DESORC.CATEC", "DESDIS.CATEC", "TABCATEC.CATEC", "DESPES.CATEC", "CONDIA_TCE.CDCATEC",
             "DESPES.CATEC_ANT"},
        };
        // Left clean: the exercise year itself (its own check ends the run),
        // and the classification the court's statement compares with a number.
        const QStringList clean = {"CADCLI.MEXER", "DESCON.CLASSPI"};

        QMap<QString, int> widths;
        QSqlQuery cols(db);
        ASSERT_TRUE(cols.exec("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
                              "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS RF "
                              "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE JOIN RDB$RELATIONS R ON "
                              "R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE R.RDB$SYSTEM_FLAG = 0 AND "
                              "R.RDB$VIEW_BLR IS NULL AND F.RDB$FIELD_TYPE IN (14, 37)"));
        while (cols.next())
            widths.insert(cols.value(0).toString() + "." + cols.value(1).toString(), cols.value(2).toInt());
        cols.finish();
        ASSERT_GT(widths.size(), 150);
        QMap<QString, int> cut = widths;
        for (const QStringList &domain : keyDomains) {
            int narrowest = INT_MAX;
            for (const QString &c : domain)
                narrowest = qMin(narrowest, widths.value(c, INT_MAX));
            for (const QString &c : domain)
                if (cut.contains(c))
                    cut[c] = narrowest;
        }

        const QByteArray tail = QByteArray("\x0B\x01\x1B\x1F<>&\"'", 9) + QByteArray("\x81\x8D\x8F\x90\x9D\x7F\xE7\xC3");
        QMap<QString, QStringList> sets;
        for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
            if (clean.contains(it.key()))
                continue;
            const QString table = it.key().section('.', 0, 0);
            const QString column = it.key().section('.', 1);
            const int width = it.value();
            const int keep = cut.value(it.key());
            const QByteArray fill = (tail + QByteArray(keep, 'W')).left(keep);
            // Raw WIN1252 bytes, through OCTETS so that nothing converts them.
            sets[table] << QStringLiteral("%1 = CASE WHEN %1 IS NULL THEN NULL ELSE CAST(SUBSTRING(CAST(TRIM(%1) AS "
                                          "VARCHAR(%2) CHARACTER SET OCTETS) || CAST(x'%3' AS VARCHAR(%4) CHARACTER "
                                          "SET OCTETS) FROM 1 FOR %4) AS VARCHAR(%2) CHARACTER SET OCTETS) END")
                               .arg(column)
                               .arg(width)
                               .arg(QString::fromLatin1(fill.toHex()))
                               .arg(keep);
        }
        ASSERT_TRUE(db.transaction());
        for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("UPDATE " + it.key() + " SET " + it.value().join(", ")))
                << it.key().toStdString() << ": " << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
    }

    for (int month : {1, 3}) {
        SCOPED_TRACE(month);
        const DemoRun clean = exportMonth(plain, month);
        const DemoRun r = exportMonth(hostile, month);
        ASSERT_EQ(r.outcome, RunOutcome::WrittenWithErrors) << r.messages.join('\n').toStdString();
        // The same rows as from clean data. The reconciliation is the one
        // exception: an account number filled to its column no longer fits the
        // record of the lines sent, and the log says so.
        QMap<QString, QString> expected = clean.records;
        bool reconciliationLogged = false;
        for (const ErrorRow &e : r.errors)
            reconciliationLogged = reconciliationLogged || (e.seq == 7 && e.erro.startsWith("FALHA AO GRAVAR"));
        EXPECT_TRUE(reconciliationLogged);
        expected["ConciliacaoBancaria"] = r.records.value("ConciliacaoBancaria");
        EXPECT_EQ(r.records, expected);

        for (const QString &name : FileNames) {
            SCOPED_TRACE(name.toStdString());
            const QString path = r.runFolder + name;
            const QByteArray bytes = readAll(path);
            ASSERT_FALSE(bytes.isEmpty());
            QString error;
            EXPECT_TRUE(parsesAsXml(bytes, &error)) << error.toStdString();
            expectXmllintAccepts(path);
            const QString text = QString::fromUtf8(bytes);
            for (const QChar c : text)
                ASSERT_FALSE((c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r')
                             || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                    << "U+" << QString::number(c.unicode(), 16).toStdString();
        }
        // The hostile text did reach the file, markup escaped.
        EXPECT_GT(readAll(r.runFolder + FileNames[0]).count("&lt;&gt;&amp;"), 20);

        ErrorLog saved;
        QString error;
        ASSERT_TRUE(saved.load(hostile + "/" + ErrorLog::fileName(), &error)) << error.toStdString();
        EXPECT_EQ(saved.rows().size(), r.errors.size());
        EXPECT_TRUE(r.reportError.isEmpty()) << r.reportError.toStdString();
    }
}

// The command line's options reach the run: the per-entry plan, an explicit
// --consolidated and the entity's own --unit give the default run's files;
// --no-consolidated sends the town hall's entries alone.
TEST_F(DemoExport, CommandLineOptionsReachTheRun)
{
    const QString folder = installation("cli");
    ASSERT_FALSE(folder.isEmpty());
    const QString out = folder + "/saida";
    QDir().mkpath(out);
    const QStringList base = QStringList{"--ini-dir", folder, "--month", "3", "--entity", "1", "--out", out,
                                         "--on-question", "continue"}
                             + cpfArguments();
    const auto files = [&](const QStringList &extra) {
        const CliResult r = runCli(base + extra);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err.toStdString();
        QMap<QString, QByteArray> written;
        for (const QString &name : FileNames)
            written.insert(name, readAll(out + "/3/" + name));
        return written;
    };
    const auto plain = files({});
    ASSERT_GT(plain.value("LancamentosContabeis.xml").count("<LancamentoContabil>"), 0);
    const auto spelled = files({"--statement-plan", "per-entry", "--consolidated", "--unit", "101"});
    // A run numbers the month's reconciliation lines anew from the sequence.
    const auto renumbered = [](QByteArray xml) {
        static const QRegularExpression number("<numeroSequencial>[0-9]*</numeroSequencial>");
        return QString::fromUtf8(xml).replace(number, "<numeroSequencial/>");
    };
    for (const QString &name : FileNames)
        EXPECT_TRUE(renumbered(plain.value(name)) == renumbered(spelled.value(name))) << name.toStdString();
    const auto alone = files({"--no-consolidated"});
    EXPECT_LT(alone.value("LancamentosContabeis.xml").count("<LancamentoContabil>"),
              plain.value("LancamentosContabeis.xml").count("<LancamentoContabil>"));
}
