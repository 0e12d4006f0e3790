#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How much a finding weighs for the month's send.
enum class Severity {
    Blocking, // "impede o envio": the court refuses the file as it stands
    Error,    // "erro": a wrong or missing value the court will question
    Warning,  // "aviso": worth a look, the file goes as it is
};

// "impede o envio", "erro", "aviso".
QString severityText(Severity severity);
// The severity of its text; Error for a text that names none.
Severity severityOf(const QString &text);

// The host row a finding is about, keyed as the host keys it: the table and
// its key columns with their values exactly as stored ("DESPES", NEMPG = '14').
struct HostRecord {
    QString table;
    QStringList columns;
    QStringList values;

    bool isEmpty() const { return table.isEmpty(); }
    // "DESPES NEMPG = '14'", "DESDIS FICHA = 2, ANO = 2014"; empty without a table.
    QString text() const;
};

// Where a finding came from.
enum class FindingSource {
    Run,      // a row of the run's error log (LOG_ERROS.XML)
    Check,    // a consistency check before the files are written
    ReadBack, // the read-back of the written files
};

QString findingSourceText(FindingSource source); // "exportação", "verificação", "releitura"
// The source of its text; Run for a text that names none.
FindingSource findingSourceOf(const QString &text);

// One problem the module found, whatever found it: the model behind the
// pendências list. LOG_ERROS.XML keeps its own layout; this is ours.
struct Pendencia {
    QString code; // stable rule code: "C09", "E24", "V-CREDOR-NAO-CADASTRADO"
    Severity severity = Severity::Error;
    FindingSource source = FindingSource::Run;
    HostRecord record;
    QString file;  // base name of the file it stands in, if any
    qint64 line = 0;
    QString path;  // element path in that file
    QString value; // the value at fault, as written
    QString message;
    QString fix;

    // What identifies the same finding from one run to the next: the rule,
    // the record and the element (or, without a record, the file, element
    // and value); positions in the file are left out, since they move.
    QString identity() const;
};
