#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "TestSupport.h"
#include "data/Tdm.h"
#include "export/ExportRun.h"

// The client row of most export tests: the town hall of 2014.
inline const QString ClientRow = QStringLiteral(
    "INSERT INTO CADCLI (MEXER, CLNT1, ENDERE, CGC, EST) VALUES ('2014', 'PREFEITURA DE TESTE', 'RUA A', "
    "'01234567000189', 'RR');\n");

// A host of exercise 2014 holding the rows a test seeds, the data module open
// on it and an empty output folder, on which export runs are made.
struct ExportHost {
    // Runs the scripts in turn, each committed before the next, so that one
    // can use the tables or triggers an earlier one created. Empty ones are skipped.
    explicit ExportHost(const QStringList &scripts);

    TestDir dir;
    TestHost host{dir};
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdm> dm;
    QString out;
    bool opened = false; // the data module connected

    void exec(const QString &script) const;

    // What the export window would pass for an entity of managing unit 101.
    ExportOptions options(int month, const QString &entityCode, const QString &entityName) const;

    // A file the run wrote for month, and its contents (empty when absent).
    QString outputPath(int month, const QString &name = QStringLiteral("CadastrosAuxiliares.xml")) const;
    QByteArray output(int month, const QString &name = QStringLiteral("CadastrosAuxiliares.xml")) const;
};

// The contents of a file; empty when it cannot be read.
QByteArray readAll(const QString &path);

// The files under folder, relative to it, sorted.
QStringList filesUnder(const QString &folder);

// What a SAGRES file holds after its PrestacaoContas header, up to the end
// tag of root; empty when the file is not laid out so.
QString bodyAfterHeader(const QByteArray &file, const QString &root);

// Whether document is well-formed XML; the parser's message goes to *error otherwise.
bool parsesAsXml(const QByteArray &document, QString *error = nullptr);

// "SEQ|TIPO|ID|ERRO|SOLUCAO" of every logged row, in the log's order.
QStringList errorLines(const QList<ErrorRow> &rows);

// Registers an "Empenhos" writer whose query finds no row.
void registerEmptyCommitments(ExportRun &run);

// Rows with which a host passes every consistency check (with an entity that
// has CODAUDESP and CODLO_TCE): the tables version, one agent who manages and
// orders the expenses of unit 020100, and a journal that reaches December.
extern const QString PassingChecksRows;

class DataPacket;
// A court code table: text fields of width 256, one row per list.
DataPacket textPacket(const QStringList &fields, const QList<QList<QVariant>> &rows);

// Writes the three court code tables into the host's tables folder ("TD"),
// one code each; false when the folder cannot be resolved or written.
bool writeCourtTables(const HostEnvironment &env, QString *error = nullptr);
