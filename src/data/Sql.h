#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// The one place where the program runs SQL on its connections. It logs each
// statement when SAGRES_SQL_TRACE is set and gives back values in the form the
// rest of the program expects (see fixedText()).
class ServerWatch;

namespace Sql {

// Qt's Firebird driver attaches with the UTF8 client character set, so a
// CHAR(n) column of a single-byte character set arrives padded with spaces to
// 4*n bytes. The value the column holds is its first n characters; cutting
// removes spaces only, never content.
QVariant fixedText(const QVariant &value, int fieldLength);

// SQL text literal: the value between apostrophes, apostrophes doubled.
QString quote(const QString &value);

// 'DD.MM.YYYY', the date literal the statements paste.
QString dateLiteral(const QDate &date);

bool traceEnabled();
// Statements executed through Query since the program started: each is a round
// trip to the server. The benchmarks report it.
quint64 statementCount();
void trace(const QString &connection, const QString &statement);

// The watch of a connection's statements (see ServerWatch); null removes it.
// Queries made on that connection report each execution and fetch to it.
void setServerWatch(const QString &connection, ServerWatch *watch);

// A forward-only query whose values are already fixed; a null value is an
// empty QVariant.
class Query {
public:
    explicit Query(const QSqlDatabase &db);

    // Columns of an exact numeric type with a scale (NUMERIC, DECIMAL) come
    // back as the decimal text the server writes ("-1234.50"), not as the
    // driver's double, which cannot hold every such value (9999999999999999.99
    // would read as 1e16). Floating columns keep their doubles: those are the
    // values the host holds. Set before exec() or prepare().
    void setExactDecimals(bool on) { m_exactDecimals = on; }

    bool exec(const QString &statement);
    bool prepare(const QString &statement);
    void bind(const QString &placeholder, const QVariant &value);
    void bind(int position, const QVariant &value);
    bool exec();

    bool next();
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    // The value as the driver typed it (a null keeps its type), fixed as
    // value() fixes it.
    QVariant typedValue(int index) const;
    QSqlRecord record() const;
    int numRowsAffected() const;
    // The driver's text; a text that could not be read names its columns.
    QString lastError() const;
    QSqlQuery &raw() { return m_q; }

private:
    bool run(const QString *statement);
    void readDecimalsAsText();
    void widen(const QString *statement);

    QSqlQuery m_q;
    QSqlRecord m_rec;
    QList<int> m_lengths; // field lengths of m_rec, read once per statement
    QList<bool> m_wide;   // columns read as text blobs (see widenedStatement())
    QString m_statement;  // as prepared or run: the derived table when one is read
    QString m_connection;
    QString m_refused; // why the statement was not sent (see ServerWatch)
    bool m_exactDecimals = false;
};

// The connection's character set (UTF8) can take up to four bytes per
// character, and the client describes no text wider than 32,765 bytes: a
// column of a single-byte set wider than 8,191 characters is described cut,
// and a longer value in it fails to fetch. Such a column is read as a text
// blob, which has no width limit: the statement becomes a derived table
// whose wide columns are cast, keeping names, order and parameters.
bool isWideText(const QSqlField &field);
QString widenedStatement(const QString &statement, const QSqlRecord &record, const QList<bool> &wide);

// The statement as a derived table whose columns keep their names, order and
// parameters; a column with a type in casts is cast to that type.
QString castColumns(const QString &statement, const QStringList &names, const QStringList &casts);

} // namespace Sql
