/*
 * Supplies the demo generator with random values, taxpayer numbers, money texts and a row inserter
 * that adapts to the live schema. Random draws digits and working days from the raw generator.
 * cpfDigits and cnpjDigits draw a base of random digits and append the check digits from the court
 * conversions; when asked, they then change the last digit to make the number invalid. TableWriter
 * asks tableColumns for the table's columns in the Firebird system catalogue and prepares one
 * INSERT with only the columns that exist. add then binds each row's values by their position in
 * the requested column list.
 */
#include "demo/DemoSupport.h"

#include "court/FieldConversions.h"

#include <QSqlError>

namespace Demo {

QString Random::digits(int count)
{
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + range(0, 9));
    return s;
}

QDate Random::dayIn(int year, int month, int fromDay)
{
    const QDate first(year, month, 1);
    const int last = first.daysInMonth();
    fromDay = qBound(1, fromDay, last);
    // Up to 20 draws look for a day with dayOfWeek 1 to 5; days 6 and 7 (Saturday, Sunday) are
    // drawn again.
    for (int tries = 0; tries < 20; ++tries) {
        const QDate d(year, month, range(fromDay, last));
        if (d.dayOfWeek() <= 5)
            return d;
    }
    // If every draw fell on a weekend, the lower bound is returned, even when it is itself a
    // weekend day.
    return QDate(year, month, fromDay);
}

namespace {

bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool allEqual(const QString &s)
{
    for (const QChar c : s)
        if (c != s.at(0))
            return false;
    return true;
}

QString withChecks(QString base, QString (*checkDigits)(const QString &), bool valid)
{
    base += checkDigits(base);
    // The new digit is always a digit: a last digit of 9 becomes (9 + 1) % 10 = 0.
    if (!valid) {
        // Any change of the last digit breaks the second check digit.
        const int last = base.back().digitValue();
        base.back() = QChar(u'0' + (last + 1) % 10);
    }
    return base;
}

} // namespace

QString cpfDigits(Random &rng, bool valid)
{
    QString base;
    // A base made of one repeated digit, such as 111111111, is drawn again.
    do {
        base = rng.digits(9);
    } while (allEqual(base));
    return withChecks(base, cpfCheckDigits, valid);
}

QString cnpjDigits(Random &rng, bool valid)
{
    QString base;
    do {
        base = rng.digits(8);
    } while (allEqual(base));
    // "0001" fills digits 9 to 12, so the check digits turn the 12-digit base into 14 digits.
    base += QStringLiteral("0001");
    return withChecks(base, cnpjCheckDigits, valid);
}

QString formatCpf(const QString &d)
{
    // Expects 11 digits: "12345678901" becomes "123.456.789-01".
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString formatCnpj(const QString &d)
{
    return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

bool cpfValid(const QString &d)
{
    // The length and digit tests run first, so isValidCpf only ever sees 11 plain digits.
    return d.size() == 11 && allDigits(d) && isValidCpf(d);
}

bool cnpjValid(const QString &d)
{
    return d.size() == 14 && allDigits(d) && isValidCnpj(d);
}

QString money(qint64 cents)
{
    const bool negative = cents < 0;
    // The sign is split off and the magnitude is formatted. For -5, a = 5, 5 / 100 = 0 and 5 % 100
    // is padded to "05", giving "-0.05".
    const quint64 a = negative ? quint64(-cents) : quint64(cents);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.'
        + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QSet<QString> tableColumns(const QSqlDatabase &db, const QString &table)
{
    QSet<QString> cols;
    QSqlQuery q(db);
    // Firebird stores names upper-case and padded with blanks, hence the TRIM and the upper-casing
    // of the table name.
    q.prepare(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"));
    q.addBindValue(table.toUpper());
    // A query that fails leaves the set empty, so the constructor treats the table as missing.
    if (q.exec())
        while (q.next())
            cols.insert(q.value(0).toString().trimmed().toUpper());
    return cols;
}

TableWriter::TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_table(table.toUpper()), m_query(db)
{
    const QSet<QString> have = tableColumns(db, m_table);
    // For a missing table no statement is prepared, and add returns true for every row without
    // inserting it.
    if (have.isEmpty()) {
        m_tableExists = false;
        m_missing << m_table;
        return;
    }
    QStringList names;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) {
        const QString c = columns.at(i).toUpper();
        if (!have.contains(c)) {
            m_missing << m_table + u'.' + c;
            continue;
        }
        // m_used maps placeholder i of the statement to the index of that column in the caller's
        // list.
        m_used << i;
        names << c;
        marks << QStringLiteral("?");
    }
    // When no requested column exists, add accepts rows without writing them.
    if (names.isEmpty())
        return;
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // A prepare failure clears m_ok, so every later add returns false.
    if (!m_query.prepare(sql)) {
        m_ok = false;
        m_error = m_table + QStringLiteral(": ") + m_query.lastError().text();
    }
}

bool TableWriter::add(const QVariantList &values)
{
    if (!m_ok)
        return false;
    if (!m_tableExists || m_used.isEmpty())
        return true;
    for (int i = 0; i < m_used.size(); ++i)
        m_query.bindValue(i, values.value(m_used.at(i)));
    // The first failing row stops the writer. The error names it as row m_count + 1, counting from
    // 1.
    if (!m_query.exec()) {
        m_ok = false;
        m_error = m_table + QStringLiteral(" row ") + QString::number(m_count + 1) + QStringLiteral(": ")
            + m_query.lastError().text();
        return false;
    }
    ++m_count;
    return true;
}

} // namespace Demo
