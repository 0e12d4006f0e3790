#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A printed report as data: the front ends render it (preview and print in
// the window, PDF on the command line). Heading from the client row, a title,
// then either blocks (one per record, growing with their text) or a table.
struct ReportBlock {
    // The coloured band: label/value on the left and on the right.
    QString bandLeftLabel;
    QString bandLeftValue;
    QString bandRightLabel;
    QString bandRightValue;
    // Lines under the band: a bold label followed by its text.
    QList<QPair<QString, QString>> lines;
};

// A group of a report: its heading line, then a table of its own columns.
struct ReportSection {
    QString heading;
    QStringList columns;
    QList<QStringList> rows;
};

struct Report {
    QString name; // file base name when saved ("RelatorioErros")
    QString clientName;
    QString address;
    QString cnpj;
    QString exerciseLine; // "Exercício: 2014"
    QString title;
    QStringList subtitles; // further title lines
    QStringList notes;     // text lines under the titles, on the first page
    QString footer;        // at the foot of every page

    QList<ReportBlock> blocks;

    QStringList columns;      // table form
    QList<int> columnWidths;  // percent of the page width, optional
    QList<QStringList> rows;

    QList<ReportSection> sections; // after the blocks or the table

    bool isTable() const { return !columns.isEmpty(); }
};
