/*
 * Derives a month's dates and their quoted text, and builds the entity condition that statements
 * append, in one of three forms.
 */
#include "export/RunState.h"

namespace {

QString literal(const QDate &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
}

} // namespace

MonthDates MonthDates::of(int month, const QString &year)
{
    MonthDates m;
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    // A year that is not a number, or a month outside 1 to 12, leaves valid false.
    if (!ok || month < 1 || month > 12)
        return m;
    const QDate first(y, month, 1);
    if (!first.isValid())
        return m;
    // Only January's firstDay moves to the 2nd; its text keeps the 1st. In a leap year, month 2
    // ends on the 29th.
    m.firstDay = month == 1 ? QDate(y, 1, 2) : first;
    m.lastDay = first.addMonths(1).addDays(-1);
    m.firstDayText = literal(first);
    m.lastDayText = literal(m.lastDay);
    m.valid = true;
    return m;
}

QString RunState::filtroEmpresa(const QString &column) const
{
    QString f = entityFilter;
    // Every occurrence of the literal TABEMPRESA.EMPRESA is replaced.
    f.replace(QStringLiteral("TABEMPRESA.EMPRESA"), column);
    return f;
}

QString entityCondition(const QString &tipo, bool consolidated, const QString &entityCode, const QString &inList)
{
    // Any type but "1" matches the entity alone. Type "1" adds entity 0 when not consolidated, and
    // uses inList or null otherwise.
    if (tipo.trimmed() != QLatin1String("1"))
        return QStringLiteral(" AND (TABEMPRESA.EMPRESA IN (") + entityCode + QStringLiteral(")) ");
    if (!consolidated)
        return QStringLiteral(" AND (TABEMPRESA.EMPRESA IN (0,") + entityCode + QStringLiteral(")) ");
    return QStringLiteral(" AND (TABEMPRESA.EMPRESA IN ") + inList + QStringLiteral(" OR TABEMPRESA.EMPRESA IS NULL) ");
}
