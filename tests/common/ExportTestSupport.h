#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QSqlDatabase>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "data/HostDatabase.h"
#include "export/ExportRun.h"

// The client row of most export tests: the town hall of 2014.
inline const QString ClientRow = QStringLiteral(
    "INSERT INTO CADCLI (MEXER, CLNT1, ENDERE, CGC, EST) VALUES ('2014', 'PREFEITURA DE TESTE', 'RUA A', "
    "'01234567000189', 'RR');\n");

// Element writers by the name a run registers them under, in their order.
using NamedWriters = QList<std::pair<QString, ElementWriterFn>>;

// The status row of element; an empty row when the run has none.
StatusRow statusOf(const QList<StatusRow> &rows, const QString &element);

// What a run of some element writers left: the file they append to, what
// they appended after its header, and the run's status list and log.
struct WriterRun {
    RunOutcome outcome = RunOutcome::Failed;
    QByteArray file;
    QString body;
    QList<StatusRow> status;
    QList<ErrorRow> errors;

    StatusRow statusOf(const QString &element) const { return ::statusOf(status, element); }
};

// "INSERT INTO table (...) VALUES (...);" and a line break: text quoted,
// numbers as they are, an invalid or null value as NULL.
QString insertRow(const QString &table, const QList<std::pair<QString, QVariant>> &values);

// A host of exercise 2014 holding the rows a test seeds, the data module open
// on it and an empty output folder, on which export runs are made.
struct ExportHost {
    // Runs the scripts in turn, each committed before the next, so that one
    // can use the tables or triggers an earlier one created. Empty ones are skipped.
    explicit ExportHost(const QStringList &scripts);

    TestDir dir;
    TestHost host{dir};
    ScriptedDialogs dialogs;
    std::unique_ptr<HostDatabase> dm;
    QString out;
    bool opened = false; // the data module connected

    void exec(const QString &script) const;

    // What the export window would pass for an entity of managing unit 101.
    ExportOptions options(int month, const QString &entityCode, const QString &entityName) const;

    // A file the run wrote for month, and its contents (empty when absent).
    QString outputPath(int month, const QString &name = QStringLiteral("CadastrosAuxiliares.xml")) const;
    QByteArray output(int month, const QString &name = QStringLiteral("CadastrosAuxiliares.xml")) const;

    // A run of writers alone (no consistency check) with options, reading
    // back the file whose root element is root.
    WriterRun runWriters(const ExportOptions &options, const NamedWriters &writers,
                         const QString &root = QStringLiteral("CadastrosAuxiliares"));
};

// Scripts that turn the journal's amounts (CONDIA_TCE.CREDI and DEBIT) into
// DOUBLE PRECISION columns keeping their values, as some hosts keep them. Each
// is committed before the next: the procedure that reads the columns is
// emptied while they are replaced, then given back its body.
QStringList doublePrecisionAmounts();
// The export of month for the town hall (entity 1) of a demo installation, into
// installation/saida/ (made), with the test CPFs.
ExportOptions townHallOptions(HostDatabase &dm, const QString &installation, int month);
// The same for any type of the two columns ("NUMERIC(18,3)").
QStringList amountsOfType(const QString &type);

// The contents of a file; empty when it cannot be read.
QByteArray readAll(const QString &path);

// The files under folder, relative to it, sorted.
QStringList filesUnder(const QString &folder);

// What a SAGRES file holds after its PrestacaoContas header, up to the end
// tag of root; empty when the file is not laid out so.
QString bodyAfterHeader(const QByteArray &file, const QString &root);

// Whether document is well-formed XML; the parser's message goes to *error otherwise.
bool parsesAsXml(const QByteArray &document, QString *error = nullptr);

// The rows a query on the host returns, each row's values joined by "|"
// (dates as yyyy-MM-dd); a statement the database refuses fails the test.
QStringList tableRows(HostDatabase &dm, const QString &sql);
// The first value of the first row of sql on db, trimmed; a failed statement
// fails the test and gives an empty text.
QString firstValue(QSqlDatabase db, const QString &sql);
// True while a statement starting with prefix waits at the server, as the
// monitoring tables show it to monitor (each look takes a new snapshot).
bool statementWaiting(QSqlDatabase monitor, const QString &prefix);

// Where two files part, for a readable failure; empty when they are equal.
std::string firstDifference(const QByteArray &expected, const QByteArray &actual);

// The CPFs test exports are signed with, and the three files of a month.
inline const QString TestCpfContador = QStringLiteral("111.444.777-35");
inline const QString TestCpfGestor = QStringLiteral("529.982.247-25");
inline const QStringList MonthFileNames = {QStringLiteral("CadastrosAuxiliares.xml"),
                                           QStringLiteral("LancamentosContabeis.xml"),
                                           QStringLiteral("EmpenhoseRP.xml")};
// The command line's CPF options with those CPFs.
inline QStringList cpfArguments()
{
    return {QStringLiteral("--cpf-contador"), TestCpfContador, QStringLiteral("--cpf-gestor"), TestCpfGestor};
}

// "SEQ|TIPO|ID|ERRO|SOLUCAO" of every logged row, in the log's order.
QStringList errorLines(const QList<ErrorRow> &rows);

// Every element named name as written, from its first opening line to its
// last closing one (a writer's elements are contiguous in the file); empty
// when there is none.
QString fragment(const QString &xml, const QString &name);
QString fragment(const QByteArray &xml, const QString &name);

// The elements named name in xml, each as its text.
QStringList elementsOf(const QString &xml, const QString &name);

// The texts of the elements named name (children of an element named parent,
// when given), in document order, read by a real XML parser; a document the
// parser refuses fails the test.
QStringList xmlTexts(const QByteArray &xml, const QString &name, const QString &parent = QString());

// The text of a child of an element; "<empty/>" for an empty one, "<absent>" when missing.
QString childOf(const QString &element, const QString &name);

// One child of an expected element: a value, or nested children.
struct XmlChild {
    XmlChild(const QString &name, const QString &value) : name(name), value(value) {}
    XmlChild(const char *name, const char *value) : name(QString::fromUtf8(name)), value(QString::fromUtf8(value)) {}
    XmlChild(const QString &name, std::initializer_list<XmlChild> children) : name(name), children(children) {}
    XmlChild(const char *name, std::initializer_list<XmlChild> children)
        : name(QString::fromUtf8(name)), children(children)
    {
    }

    QString name;
    QString value;
    QList<XmlChild> children;
};

// An element as the writers lay it out under the root: two spaces per level,
// one line per child, an empty value as "<child/>".
QString xmlElement(const QString &name, const QList<XmlChild> &children, int level = 1);

// A writer that runs writer and then stores in *count how many statements it sent.
ElementWriterFn countingStatements(ElementWriterFn writer, quint64 *count);

// Registers an "Empenhos" writer whose query finds no row.
void registerEmptyCommitments(ExportRun &run);

// Rows with which a host passes every consistency check (with an entity that
// has CODAUDESP and CODLO_TCE): the tables version, one agent who manages and
// orders the expenses of unit 020100, and a journal that reaches December.
extern const QString PassingChecksRows;

class DataPacket;
// A court code table: one column per field, of type (width), and the rows given.
DataPacket textPacket(const QStringList &fields, const QList<QList<QVariant>> &rows,
                      const QString &type = QStringLiteral("string"), int width = 256);
// Saves a court code table at path: one column per field, of type (width),
// and the rows given; false with the reason in *error when it cannot.
bool saveCodeTable(const QString &path, const QStringList &fields, const QList<QList<QVariant>> &rows,
                   QString *error = nullptr, const QString &type = QStringLiteral("string"), int width = 256);

// Writes the three court code tables into the host's tables folder ("TD"),
// one code each; false when the folder cannot be resolved or written.
bool writeCourtTables(const HostEnvironment &env, QString *error = nullptr);
