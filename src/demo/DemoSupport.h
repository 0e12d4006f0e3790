#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <random>

// Building blocks of the demo data: a portable random source, taxpayer
// numbers, money texts and a table inserter that follows the real DDL.
namespace Demo {

// std::mt19937 output is fixed by the standard; the distributions of <random>
// are not, so ranges are taken from the raw output here.
class Random {
public:
    explicit Random(quint32 seed) : m_gen(seed) {}

    quint32 next() { return quint32(m_gen()); }
    // Inclusive range.
    int range(int lo, int hi) { return lo + int(next() % quint32(hi - lo + 1)); }
    qint64 range64(qint64 lo, qint64 hi) { return lo + qint64(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <typename T>
    const T &pick(const QList<T> &list) { return list.at(range(0, int(list.size()) - 1)); }
    QString digits(int count);
    // A working day (Monday to Friday) of the month.
    QDate dayIn(int year, int month, int fromDay = 1);

private:
    std::mt19937 m_gen;
};

// Taxpayer numbers. Formatted forms: CPF 000.000.000-00, CNPJ 00.000.000/0000-00.
QString cpfDigits(Random &rng, bool valid = true);
QString cnpjDigits(Random &rng, bool valid = true);
QString formatCpf(const QString &digits);
QString formatCnpj(const QString &digits);
bool cpfValid(const QString &digits);
bool cnpjValid(const QString &digits);

// Cents as the decimal text bound to NUMERIC columns ("1234.56", "-0.05").
QString money(qint64 cents);

// Inserts rows through one prepared statement. The column list is matched
// against the table as the database has it: columns the table lacks are left
// out of the statement and recorded, so that the generator keeps working
// while the DDL evolves.
class TableWriter {
public:
    TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns);

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    // Columns of the request that the table does not have ("TABLE.COLUMN"), or
    // the table name alone when the table itself is missing.
    const QStringList &missing() const { return m_missing; }
    int count() const { return m_count; }
    const QString &table() const { return m_table; }

    // Values in the order of the constructor's column list.
    bool add(const QVariantList &values);

private:
    QString m_table;
    QList<int> m_used;
    QSqlQuery m_query;
    QStringList m_missing;
    QString m_error;
    int m_count = 0;
    bool m_ok = true;
    bool m_tableExists = true;
};

// Upper-case column names of a table, empty when the table does not exist.
QSet<QString> tableColumns(const QSqlDatabase &db, const QString &table);

} // namespace Demo
