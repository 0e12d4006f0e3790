#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Many rows of one table inserted by one statement (EXECUTE BLOCK), so that
// a month's records cost one round trip, not one each; the server runs it
// whole or not at all. Values are parameters typed from what they hold:
// texts as UTF8 of their own length, whole numbers BIGINT, other numbers
// DOUBLE PRECISION, dates DATE, a null as a one-character text.
class InsertBlock {
public:
    // A column and its value; with an expression (ours, never host text) in
    // place of a value, the column takes what the expression gives.
    struct Value {
        QString column;
        QVariant value;
        QString expression;
    };
    using Row = QList<Value>;

    // Rows and parameter bytes a block may hold: the statement and its
    // parameter message (four bytes a character in UTF8) stay well inside the
    // server's 64 KB limits.
    static constexpr int MaxRows = 60;
    static constexpr qsizetype MaxBytes = 48000;

    InsertBlock(QSqlDatabase db, const QString &table) : m_db(std::move(db)), m_table(table) {}

    // False when the row would take the block past its limits: run it first.
    bool fits(const Row &row) const;
    void add(const Row &row);
    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype size() const { return m_rows.size(); }

    // Inserts the rows in the order given and empties the block; false with
    // the server's message when it refused them (none is then inserted).
    bool exec(QString *error = nullptr);

    // The same for one row alone, by a plain INSERT.
    static bool insertOne(const QSqlDatabase &db, const QString &table, const Row &row, QString *error);

private:
    static qsizetype bytesOf(const Row &row);

    QSqlDatabase m_db;
    QString m_table;
    QList<Row> m_rows;
    qsizetype m_bytes = 0;
};
