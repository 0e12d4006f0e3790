/*
 * Collects rows for one table and writes them as one EXECUTE BLOCK whose input parameters are
 * typed from each value, or writes a single row as a plain INSERT. add() keeps a running byte
 * estimate that fits() checks against MaxRows and MaxBytes. Callers therefore ask fits() and run
 * exec() before adding a row that does not fit.
 */
#include "data/InsertBlock.h"

#include <QDate>

#include "data/Sql.h"
#include "base/ValueTypes.h"

namespace {

// Anything not numeric or a date, a null included, becomes text of its string length, at least
// one: "abc" gives VARCHAR(3).
QString parameterType(const QVariant &v)
{
    if (isIntegerType(v.typeId()))
        return QStringLiteral("BIGINT");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case QMetaType::QDate:
        return QStringLiteral("DATE");
    default:
        return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8")
            .arg(qMax<qsizetype>(1, v.isNull() ? 1 : v.toString().size()));
    }
}

// A text left empty is no value, so that the column's default applies.
QVariant bound(const QVariant &v)
{
    // Only a null string becomes an untyped null; an empty but non-null string is bound as it is.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant();
    return v;
}

} // namespace

// Four bytes per character of each value's string form, at least one, plus ten; expressions count
// nothing. "abcde" costs 4*5+10 = 30.
qsizetype InsertBlock::bytesOf(const Row &row)
{
    qsizetype bytes = 0;
    for (const Value &v : row)
        if (v.expression.isEmpty())
            bytes += 4 * qMax<qsizetype>(1, v.value.toString().size()) + 10;
    return bytes;
}

bool InsertBlock::fits(const Row &row) const
{
    // An empty block takes any row, so a row larger than MaxBytes still goes out alone.
    return m_rows.isEmpty() || (m_rows.size() < MaxRows && m_bytes + bytesOf(row) <= MaxBytes);
}

void InsertBlock::add(const Row &row)
{
    m_rows.append(row);
    m_bytes += bytesOf(row);
}

bool InsertBlock::exec(QString *error)
{
    QStringList params, inserts;
    QVariantList values;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        QStringList columns, names;
        for (qsizetype c = 0; c < m_rows.at(r).size(); ++c) {
            const Value &v = m_rows.at(r).at(c);
            columns << v.column;
            if (!v.expression.isEmpty()) {
                names << v.expression;
                continue;
            }
            // For example, P2_0 for the third row's first column. Names are declared in the same
            // order as values, so the positional binding below matches them.
            const QString name = QStringLiteral("P%1_%2").arg(r).arg(c);
            params << name + QLatin1Char(' ') + parameterType(v.value) + QStringLiteral(" = ?");
            values << bound(v.value);
            names << QLatin1Char(':') + name;
        }
        inserts << QStringLiteral("  INSERT INTO ") + m_table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                       + QStringLiteral(") VALUES (") + names.join(QStringLiteral(", ")) + QStringLiteral(");");
    }
    // Cleared before the statement runs: after a failure the rows are gone and must be added again
    // to retry.
    m_rows.clear();
    m_bytes = 0;
    if (inserts.isEmpty())
        return true;
    Sql::Query q(m_db);
    const QString head = params.isEmpty() ? QStringLiteral("EXECUTE BLOCK")
                                          : QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    bool ok = q.prepare(head + QStringLiteral("\nAS BEGIN\n") + inserts.join(QLatin1Char('\n')) + QStringLiteral("\nEND"));
    for (qsizetype i = 0; ok && i < values.size(); ++i)
        q.bind(int(i), values.at(i));
    ok = ok && q.exec();
    if (!ok && error)
        *error = q.lastError();
    return ok;
}

bool InsertBlock::insertOne(const QSqlDatabase &db, const QString &table, const Row &row, QString *error)
{
    QStringList columns, marks;
    QVariantList values;
    for (const Value &v : row) {
        columns << v.column;
        if (v.expression.isEmpty()) {
            marks << QStringLiteral("?");
            values << bound(v.value);
        } else {
            marks << v.expression;
        }
    }
    Sql::Query q(db);
    bool ok = q.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    for (qsizetype i = 0; ok && i < values.size(); ++i)
        q.bind(int(i), values.at(i));
    ok = ok && q.exec();
    if (!ok && error)
        *error = q.lastError();
    return ok;
}
