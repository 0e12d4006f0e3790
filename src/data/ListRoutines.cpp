/*
 * Builds LIKE conditions for word searches and toggles column-title sorting on a row-set model.
 */
#include "data/ListRoutines.h"

#include <QStringList>

#include "data/RowSetModel.h"
#include "data/Sql.h"

QString searchCondition(const QString &field, const QString &text)
{
    // "ana; silva" gives 'ANA%' and '% SILVA%', since the last piece keeps its leading space; an
    // empty text gives '%'.
    QStringList pieces = text.split(QLatin1Char(';'));
    for (int i = 0; i + 1 < pieces.size(); ++i)
        pieces[i] = pieces[i].trimmed();

    QString condition;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString pattern =
            i == 0 ? pieces[i].toUpper() + QLatin1Char('%') : QLatin1Char('%') + pieces[i].toUpper() + QLatin1Char('%');
        if (i > 0)
            condition += QStringLiteral(" AND ");
        condition +=
            QStringLiteral(" (Upper(") + field + QStringLiteral(") like ") + Sql::quote(pattern) + QLatin1Char(')');
    }
    return condition;
}

void sortByColumn(RowSetModel *source, int column)
{
    if (!source || !source->rowSet() || !source->rowSet()->isOpen())
        return;
    RowSet &set = *source->rowSet();
    const QString field = source->fieldAt(column);
    // A column with no field, or a field the set lacks, leaves the order as it is.
    if (field.isEmpty() || set.fieldIndex(field) < 0)
        return;
    const QList<RowSet::SortField> current = set.index();
    const bool sameField = current.size() == 1 && current.first().field == field;
    // Descending only when the set is already sorted ascending by this one field alone; anything
    // else sorts ascending.
    const bool descending = sameField && !current.first().descending;
    source->sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    set.first();
}
