/*
 * Helpers that export tests use to seed a host database, run element writers against it and pick
 * apart the XML files those writers produce. ExportHost builds a temporary host from seed scripts,
 * opens the data module on it and hands out options aimed at its own output folder. runWriters
 * registers the given writers on a fresh ExportRun, runs it and reads back the written file, its
 * body after the header, and the run's status and error rows. The free functions slice that text
 * by the writers' two-space layout, parse it with a real XML reader, or build expected elements to
 * compare against. Further down, helpers write court code tables, rebuild the journal's amount
 * columns with another type and derive town hall options from the host.
 */
#include "ExportTestSupport.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// Builds the statement as text with no binding: each pair gives one column and one literal at the
// same position, so columns and values line up by list order. Example: {{"A", 1}, {"B", "x"},
// {"C", QVariant()}} on table T gives INSERT INTO T (A, B, C) VALUES (1, x as Sql::quote renders
// it, NULL);
QString insertRow(const QString &table, const QList<std::pair<QString, QVariant>> &values)
{
    QStringList columns, literals;
    for (const auto &[column, value] : values) {
        columns << column;
        // Both an invalid QVariant and a typed null become NULL; this is checked before the type,
        // so a null QString is never quoted.
        if (!value.isValid() || value.isNull())
            literals << QStringLiteral("NULL");
        else if (value.typeId() == QMetaType::QString)
            literals << Sql::quote(value.toString());
        else
            literals << value.toString();
    }
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + literals.join(QStringLiteral(", ")) + QStringLiteral(");\n");
}

// The seed scripts run before the data module exists, so create() opens a database whose seeded
// rows are already committed.
ExportHost::ExportHost(const QStringList &scripts)
{
    for (const QString &script : scripts)
        if (!script.isEmpty())
            exec(script);
    dm = std::make_unique<HostDatabase>(host.env, dialogs);
    // A failed create is recorded in opened and flagged by EXPECT_TRUE, which does not abort, so
    // the output folder is still made.
    opened = dm->create();
    EXPECT_TRUE(opened);
    // The output folder sits inside the test directory and goes away with it.
    out = dir.file(QStringLiteral("saida"));
    QDir().mkpath(out);
}

void ExportHost::exec(const QString &script) const
{
    TestDatabase::exec(host.hostDb, script);
}

ExportOptions ExportHost::options(int month, const QString &entityCode, const QString &entityName) const
{
    ExportOptions o;
    o.month = month;
    // outputPath looks for files under the same folder followed by the month number, so the
    // trailing slash here and the "/" there name the same place.
    o.outputFolder = out + "/";
    o.entityCode = entityCode;
    o.entityName = entityName;
    o.unitCode = QStringLiteral("101");
    o.cpfContador = TestCpfContador;
    o.cpfGestor = TestCpfGestor;
    return o;
}

QString ExportHost::outputPath(int month, const QString &name) const
{
    // Example: month 3 with the default name gives out/3/CadastrosAuxiliares.xml.
    return out + "/" + QString::number(month) + "/" + name;
}

QByteArray ExportHost::output(int month, const QString &name) const
{
    // A missing file comes back as an empty array through readAll.
    return readAll(outputPath(month, name));
}

WriterRun ExportHost::runWriters(const ExportOptions &options, const NamedWriters &writers, const QString &root)
{
    // A new ExportRun on each call, holding only the writers listed here, registered in the list's
    // order.
    ExportRun run(*dm, dialogs);
    for (const auto &[name, writer] : writers)
        run.registerWriter(name, writer);
    WriterRun r;
    r.outcome = run.run(options);
    // The file is read whatever the outcome, so a failed run still shows what it wrote, or
    // nothing.
    r.file = output(options.month, root + QStringLiteral(".xml"));
    const QString text = QString::fromUtf8(r.file);
    const QString head = QStringLiteral("</PrestacaoContas>\n");
    // The body is the text between the end of the header's closing PrestacaoContas line and the
    // last closing root tag. Example: "<r>\n</PrestacaoContas>\nX</r>" with root r gives from 4,
    // to 24 and the body "X".
    const qsizetype from = text.indexOf(head);
    const qsizetype to = text.lastIndexOf(QStringLiteral("</") + root + QLatin1Char('>'));
    // If a marker is missing, or the root's end tag comes before the header's, body stays empty.
    if (from >= 0 && to >= from)
        r.body = text.mid(from + head.size(), to - from - head.size());
    r.status = run.status().rows();
    r.errors = run.errorLog().rows();
    return r;
}

StatusRow statusOf(const QList<StatusRow> &rows, const QString &element)
{
    // The first row whose element matches wins; a default-constructed StatusRow stands for no
    // match.
    for (const StatusRow &r : rows)
        if (r.element == element)
            return r;
    return StatusRow{};
}

QString fragment(const QString &xml, const QString &name)
{
    // Matching relies on the writers' layout: the element indented by two spaces, with its opening
    // and closing tags each alone on a line. An element that is inline or indented differently is
    // not found.
    const QString open = QStringLiteral("  <") + name + QStringLiteral(">\n");
    const QString close = QStringLiteral("  </") + name + QStringLiteral(">\n");
    const qsizetype from = xml.indexOf(open);
    // indexOf takes the first opening and lastIndexOf the last closing, so several elements of
    // that name come back as one span, including anything between them. Example: two consecutive "
    // <A>\n...  </A>\n" blocks return both blocks.
    const qsizetype to = xml.lastIndexOf(close);
    if (from < 0 || to < from)
        return QString();
    return xml.mid(from, to + close.size() - from);
}

QString fragment(const QByteArray &xml, const QString &name)
{
    return fragment(QString::fromUtf8(xml), name);
}

QStringList elementsOf(const QString &xml, const QString &name)
{
    // The lazy .*? under DotMatchesEverythingOption spans lines but stops at the first closing tag
    // preceded by two spaces and followed by a line break. Each match is therefore one element,
    // including its opening and closing lines.
    const QRegularExpression re(QStringLiteral("  <") + QRegularExpression::escape(name)
                                    + QStringLiteral(">\\n.*?  </") + QRegularExpression::escape(name)
                                    + QStringLiteral(">\\n"),
                                QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    for (auto it = re.globalMatch(xml); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

QStringList xmlTexts(const QByteArray &xml, const QString &name, const QString &parent)
{
    QStringList out;
    QStringList path;
    QXmlStreamReader r(xml);
    // path holds the names of the elements still open; value() rather than last() keeps the parent
    // test defined when no element is open yet.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == name && (parent.isEmpty() || path.value(path.size() - 1) == parent)) {
                out << r.readElementText(QXmlStreamReader::IncludeChildElements); // consumes the end element
                // The matched element is not pushed onto path because readElementText already
                // consumed its end tag; pushing it would leave path one level too deep.
                continue;
            }
            path << r.name().toString();
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    // A parse error fails the test through EXPECT_FALSE, but the texts read before it are still
    // returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

QString childOf(const QString &element, const QString &name)
{
    // The first element named name wins. Without DotMatchesEverythingOption the captured text
    // cannot cross a line break, so an element whose children sit on their own lines falls through
    // to the checks below.
    const QRegularExpression full(QStringLiteral("<") + QRegularExpression::escape(name) + QStringLiteral(">(.*?)</")
                                  + QRegularExpression::escape(name) + QLatin1Char('>'));
    const auto m = full.match(element);
    if (m.hasMatch())
        return m.captured(1);
    // Only the exact "<name/>" spelling counts as empty; "<name></name>" already matched above
    // with an empty capture.
    if (element.contains(QStringLiteral("<") + name + QStringLiteral("/>")))
        return QStringLiteral("<empty/>");
    return QStringLiteral("<absent>");
}

QString xmlElement(const QString &name, const QList<XmlChild> &children, int level)
{
    // Each level adds two spaces. The default, level 1, puts the element at two spaces and its
    // value children at four, which is the indentation fragment and elementsOf look for.
    const QString indent(2 * level, QLatin1Char(' '));
    QString s = indent + QLatin1Char('<') + name + QStringLiteral(">\n");
    for (const XmlChild &c : children) {
        // A child with nested children recurses one level deeper, and its value is then ignored.
        // Otherwise an empty value is written as a self-closing tag.
        if (!c.children.isEmpty())
            s += xmlElement(c.name, c.children, level + 1);
        else if (c.value.isEmpty())
            s += indent + QStringLiteral("  <") + c.name + QStringLiteral("/>\n");
        else
            s += indent + QStringLiteral("  <") + c.name + QLatin1Char('>') + c.value + QStringLiteral("</") + c.name
                 + QStringLiteral(">\n");
    }
    return s + indent + QStringLiteral("</") + name + QStringLiteral(">\n");
}

ElementWriterFn countingStatements(ElementWriterFn writer, quint64 *count)
{
    // The difference between Sql::statementCount after and before counts only the statements sent
    // during this call. count is overwritten on every call, whether or not writer wrote anything,
    // and the pointer must outlive the returned function.
    return [writer, count](RunContext &r) {
        const quint64 before = Sql::statementCount();
        const bool wrote = writer(r);
        *count = Sql::statementCount() - before;
        return wrote;
    };
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unopenable file gives an empty array, which looks the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are included and subfolders are walked. Each path is made relative to folder,
    // such as "3/EmpenhoseRP.xml", and the list is sorted so it compares equal whatever order the
    // iterator used.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString bodyAfterHeader(const QByteArray &file, const QString &root)
{
    const QString text = QString::fromUtf8(file);
    const QString head = QStringLiteral("</PrestacaoContas>\n");
    const qsizetype from = text.indexOf(head);
    const qsizetype to = text.lastIndexOf(QStringLiteral("</") + root + QLatin1Char('>'));
    // Uses the same slicing as runWriters' body: both markers must be found, with the root's end
    // tag no earlier than the header's.
    if (from < 0 || to < from)
        return QString();
    return text.mid(from + head.size(), to - from - head.size());
}

bool parsesAsXml(const QByteArray &document, QString *error)
{
    QXmlStreamReader xml(document);
    // Reading to the end is the whole check; the reader stops at its first error, so that is the
    // only error reported.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError() && error)
        *error = xml.errorString();
    return !xml.hasError();
}

std::string firstDifference(const QByteArray &expected, const QByteArray &actual)
{
    if (expected == actual)
        return {};
    const QList<QByteArray> a = expected.split('\n'), b = actual.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return "line " + std::to_string(i + 1) + ": expected \"" + a.value(i).toStdString() + "\", got \""
                   + b.value(i).toStdString() + "\"";
    // Reached when the byte arrays differ but no split line does.
    return "same lines, other bytes";
}

QString firstValue(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    // No row and a failed statement both return an empty text. Only a failed statement has a valid
    // lastError and fails the test, so an empty result passes on its own.
    if (!q.exec(sql) || !q.next()) {
        EXPECT_FALSE(q.lastError().isValid()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return QString();
    }
    return q.value(0).toString().trimmed();
}

bool statementWaiting(QSqlDatabase monitor, const QString &prefix)
{
    QSqlQuery q(monitor);
    const bool found = q.exec(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                             "MON$SQL_TEXT STARTING WITH '")
                              + prefix + QStringLiteral("'"))
                       && q.next() && q.value(0).toInt() > 0;
    // finish releases the query, and the commit ends the transaction whose snapshot the monitoring
    // tables were read in.
    q.finish();
    monitor.commit();
    return found;
}

QStringList tableRows(HostDatabase &dm, const QString &sql)
{
    Sql::Query q(dm.connection());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // Dates are formatted as ISO and every other value by toString, so a null shows as an
        // empty field between the bars.
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            values << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) : v.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList errorLines(const QList<ErrorRow> &rows)
{
    QStringList lines;
    for (const ErrorRow &r : rows)
        lines << QString::number(r.seq) + "|" + r.tipo + "|" + r.id + "|" + r.erro + "|" + r.solucao;
    return lines;
}

void registerEmptyCommitments(ExportRun &run)
{
    // The condition FICHA < 0 makes the query return no row, so the writer's row callback never
    // runs and finish works over an empty result. wroteAnything then tells the run whether
    // anything was written.
    run.registerWriter(QStringLiteral("Empenhos"), [](RunContext &r) {
        ElementWriter w(r, {"Empenhos", "EmpenhoseRP", "12. EMPENHOS"});
        w.run("SELECT FICHA FROM DESDIS WHERE FICHA < 0", [](const QSqlRecord &) {});
        w.finish();
        return w.wroteAnything();
    });
}

#include "config/PathResolver.h"
#include "data/FirebirdAdmin.h"
#include "data/Sql.h"
#include "data/DataPacket.h"
#include "court/CourtTables.h"

// Each statement ends with ";" and a line break, which is where TestDatabase::exec splits a
// script.
const QString PassingChecksRows = QStringLiteral(
    "INSERT INTO VERSAO (NROSCRIPT) VALUES (7315);\n"
    "INSERT INTO TCEPI_AGENTEPOLITICO (CODIGO, CPF, NOME, TIPO) VALUES (1, '529.982.247-25', 'ANA DA SILVA', '1');\n"
    "INSERT INTO TCEPI_GESTOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (1, 1, '020100', '2014-01-02');\n"
    "INSERT INTO TCEPI_ORDENADOR (CODIGO, CODIGO_AG, UNIDADE, DTINI) VALUES (1, 1, '020100', '2014-01-02');\n"
    "INSERT INTO CONPLA_TCE (BALCO, NOME, ESPECIFIC) VALUES ('111110200', 'BANCOS', '(2)');\n"
    "INSERT INTO CONDIA_TCE (SEQ_SAGRES, DATAE, BALCO, DEBIT, CREDI, IE, UG) "
    "VALUES (9000, '2014-12-31', '111110200', 0, 0, 40, 1);\n");

// Every field gets the same type and width. Rows are taken as given, one inner list per row, in
// field order.
DataPacket textPacket(const QStringList &fields, const QList<QList<QVariant>> &rows, const QString &type, int width)
{
    DataPacket p;
    for (const QString &name : fields) {
        DataPacketField f;
        f.name = name;
        f.type = type;
        f.width = width;
        p.fields << f;
    }
    p.rows = rows;
    return p;
}

bool saveCodeTable(const QString &path, const QStringList &fields, const QList<QList<QVariant>> &rows, QString *error,
                   const QString &type, int width)
{
    return textPacket(fields, rows, type, width).save(path, error);
}

bool writeCourtTables(const HostEnvironment &env, QString *error)
{
    // The TD folder comes from the host environment's path resolution. If it cannot be resolved,
    // nothing is written and its error is passed on.
    const PathResult td = resolvePath(env, QStringLiteral("TD"));
    if (!td.ok()) {
        if (error)
            *error = td.error;
        return false;
    }
    QDir().mkpath(td.path);
    // The Sub table gets the columns ELEMENTO, SUB and DESCRICAO; every other table gets CODIGO
    // and DESCRICAO; each table gets one row. The first failing save returns false, with error as
    // the save set it, and leaves the tables already written in place.
    for (int t = 0; t < CourtTables::TableCount; ++t) {
        const bool sub = t == CourtTables::Sub;
        if (!saveCodeTable(QDir(td.path).filePath(CourtTables::fileName(CourtTables::Table(t))),
                           sub ? QStringList{"ELEMENTO", "SUB", "DESCRICAO"} : QStringList{"CODIGO", "DESCRICAO"},
                           {sub ? QList<QVariant>{"30", "001", "MATERIAL DE CONSUMO"}
                                : QList<QVariant>{"001", "RECURSOS ORDINÁRIOS"}},
                           error))
            return false;
    }
    return true;
}

QStringList doublePrecisionAmounts()
{
    return amountsOfType(QStringLiteral("DOUBLE PRECISION"));
}

QStringList amountsOfType(const QString &type)
{
    // CONCILIA is taken from the bundled host.sql, so the restored procedure has the same body the
    // schema ships with.
    const QString schema = FirebirdAdmin::bundledScript(QStringLiteral("host.sql"));
    const qsizetype from = schema.indexOf(QStringLiteral("CREATE PROCEDURE CONCILIA ("));
    // to is the first "END^" after the procedure's start; the +3 below keeps "END" and drops the
    // "^" terminator.
    const qsizetype to = schema.indexOf(QStringLiteral("END^"), from);
    if (from < 0 || to < 0) {
        ADD_FAILURE() << "CONCILIA not found in host.sql";
        return {};
    }
    // One line each: the test scripts split statements at a ";" that ends a line.
    const QString body = schema.mid(from, to + 3 - from).replace(QStringLiteral("CREATE PROCEDURE"),
                                                                  QStringLiteral("ALTER PROCEDURE"));
    // The stub keeps the procedure's header up to the line "AS" and replaces its body with a bare
    // SUSPEND, so it no longer reads CREDI and DEBIT while those columns are dropped.
    const QString whole = body.simplified();
    const QString empty = body.left(body.indexOf(QStringLiteral("\nAS\n"))).simplified()
                          + QStringLiteral(" AS BEGIN SUSPEND; END");
    // Order: stub the procedure, add temporary columns of the new type, copy the values in, drop
    // the originals, re-add them under their old names with the new type, copy back, drop the
    // temporaries, then restore the full body. Example with "NUMERIC(18,3)": the second script is
    // ALTER TABLE CONDIA_TCE ADD CREDI_D NUMERIC(18,3), ADD DEBIT_D NUMERIC(18,3);
    return {empty + QStringLiteral(";\n"),
            QStringLiteral("ALTER TABLE CONDIA_TCE ADD CREDI_D %1, ADD DEBIT_D %1;\n").arg(type),
            QStringLiteral("UPDATE CONDIA_TCE SET CREDI_D = CREDI, DEBIT_D = DEBIT;\n"),
            QStringLiteral("ALTER TABLE CONDIA_TCE DROP CREDI, DROP DEBIT;\n"),
            QStringLiteral("ALTER TABLE CONDIA_TCE ADD CREDI %1, ADD DEBIT %1;\n").arg(type),
            QStringLiteral("UPDATE CONDIA_TCE SET CREDI = CREDI_D, DEBIT = DEBIT_D;\n"),
            QStringLiteral("ALTER TABLE CONDIA_TCE DROP CREDI_D, DROP DEBIT_D;\n"),
            whole + QStringLiteral(";\n")};
}

ExportOptions townHallOptions(HostDatabase &dm, const QString &installation, int month)
{
    ExportOptions o;
    o.month = month;
    o.outputFolder = installation + "/saida/";
    QDir().mkpath(o.outputFolder);
    o.entityCode = "1";
    // The entity name and unit code come from TABEMPRESA row 1, trimmed. With no such row both
    // keep their ExportOptions defaults, while the entity code is "1" in every case.
    auto q = dm.runQuery("SELECT NOME, CODAUDESP FROM TABEMPRESA WHERE EMPRESA = 1");
    if (q->next()) {
        o.entityName = q->value(0).toString().trimmed();
        o.unitCode = q->value(1).toString().trimmed();
    }
    o.cpfContador = TestCpfContador;
    o.cpfGestor = TestCpfGestor;
    return o;
}
