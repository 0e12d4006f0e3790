/*
 * Builds the query window's search statement and works out the column widths of its grid. Both
 * functions depend only on their arguments, so they share no state and can be called in any order.
 */
#include "utilities/QuerySearch.h"

#include <numeric>

#include "data/Sql.h"

namespace QuerySearch {

QString statement(const QString &base, const QString &prefix, const QString &text)
{
    if (text.isEmpty())
        return base;
    return base + prefix + Sql::quote(QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
}

QList<int> fitColumns(const QList<int> &titleWidths, const QList<int> &fieldSizes, int clientWidth, int gridWidth,
                      int spare)
{
    const int columns = int(titleWidths.size());
    if (columns == 0)
        return {};
    qint64 totalSize = 0;
    for (int i = 0; i < columns; ++i)
        totalSize += qMax(0, fieldSizes.value(i));
    QList<int> widths;
    if (totalSize == 0) {
        // When every field size is 0 or missing, the columns get equal shares that are never
        // negative. For example, gridWidth 500, spare 60 and 4 columns give 110 each.
        const int each = qMax(0, (gridWidth - spare) / columns);
        for (int i = 0; i < columns; ++i)
            widths << each;
        return widths;
    }
    const int titles = std::accumulate(titleWidths.begin(), titleWidths.end(), 0);
    // A grid narrower than its titles keeps the titles readable and scrolls.
    const qint64 rest = qMax(0, clientWidth - titles - columns - 11);
    // Example: titles 40 and 60, clientWidth 400 and 2 columns leave rest = 400-100-2-11 = 287.
    // Sizes 10 and 30 then give 40+71 and 60+215, rounding down.
    for (int i = 0; i < columns; ++i)
        widths << titleWidths.at(i) + int(rest * qMax(0, fieldSizes.value(i)) / totalSize);
    return widths;
}

} // namespace QuerySearch
