#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A CSV the way a spreadsheet set up for Brazil opens it with a double
// click: ";" between fields, UTF-8 with a byte-order mark (without it the
// accents come out wrong), CRLF at the end of each line. A field holding ";",
// a quote, CR or LF is quoted, its quotes doubled.
QByteArray spreadsheetCsv(const QStringList &header, const QList<QStringList> &rows);

// An amount with a decimal comma: "1234.56" -> "1234,56". Anything that is
// not digits, a dot and two digits comes back unchanged.
QString decimalComma(const QString &amount);
