#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// One column of a client-table XML data packet (FIELD element of METADATA/FIELDS).
struct DataPacketField {
    QString name;     // attrname
    QString type;     // fieldtype token as in the file, e.g. "string", "fixed", "i4", "date", "bin.hex"
    int width = 0;    // WIDTH, 0 when absent
    QString subtype;  // SUBTYPE, empty when absent
    bool required = false;
    int decimals = 0; // DECIMALS, 0 when absent
    // DECIMALS present (implied by decimals > 0): a "fixed" column is then a decimal number, not fixed text.
    bool hasDecimals = false;
};

// A client table in the XML data-packet layout: root DATAPACKET (Version "2.0"),
// METADATA/FIELDS/FIELD for the columns, ROWDATA/ROW whose attributes hold the values;
// an absent attribute is a null value.
//
// Value types of rows (what load gives and what save expects):
//   "string", "string.uni", "fixed" without DECIMALS, unknown tokens -> QString
//   "i1", "i2", "i4", "ui1", "ui2"                                   -> int
//   "i8", "ui4"                                                       -> qint64
//   "r8" (also SUBTYPE "Money"), "bcd", "fixedFMT", "fixed" + DECIMALS -> double
//       Money stays a double: r8 is a double in the format itself, and every amount of this
//       program has at most 15 significant digits. r8 is written in the shortest form that
//       reads back to the same double; decimal types with exactly DECIMALS digits.
//   "date"                          -> QDate      ("YYYYMMDD")
//   "dateTime", "SQLdateTime"       -> QDateTime  ("YYYYMMDDThh:mm:ssmmm"; read also without ms).
//       The file has no time zone: read values are Qt::UTC holding the wall-clock time, so no
//       daylight-saving gap can move them; writing uses the wall-clock date and time of the value.
//   "time"                          -> QTime      ("hh:mm:ssmmm"; read also without ms)
//   "boolean"                       -> bool       ("TRUE"/"FALSE")
//   "bin.hex" SUBTYPE "Text"/"WideText"/"FmtMemo" -> QString; other SUBTYPEs -> QByteArray (base64)
// A null QVariant (or one holding a null value) is a null value. An empty attribute of a
// non-text column reads as null.
class DataPacket {
public:
    QList<DataPacketField> fields;
    QList<QList<QVariant>> rows; // one QVariant per field, in field order; null QVariant = no value

    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent
    QVariant value(int row, const QString &field) const;
    // Sets a value of an existing row and field; false when either is absent.
    bool setValue(int row, const QString &field, const QVariant &value);
    // Appends a row of nulls and returns its index.
    int appendRow();

    // Reads a file. On failure returns false and sets *error to a clear message naming the file and the
    // place (line and column) of the problem; never crashes, never throws. The packet is left unchanged
    // on failure.
    bool load(const QString &path, QString *error);
    bool loadFromData(const QByteArray &bytes, QString *error, const QString &sourceName = QString());
    // Writes through a temporary file renamed over the target (CheckedFile), UTF-8 with
    // <?xml version="1.0" standalone="yes"?> declaration; false + *error on failure (also when a value
    // does not fit its column's type). Characters XML cannot carry are left out of text values.
    bool save(const QString &path, QString *error) const;
    // The bytes save writes; empty when a value cannot be written (save gives the reason).
    QByteArray toXml() const;

private:
    bool build(QByteArray *out, QString *error) const;
};
