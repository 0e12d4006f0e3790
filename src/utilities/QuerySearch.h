#pragma once

#include <QList>
#include <QString>

// The generic query window QueryWindow: a base statement, a search prefix (a
// column condition ending in "LIKE ") and the text the user typed.
namespace QuerySearch {

// The base statement alone when text is empty; otherwise the base, the prefix
// and the upper-cased text between "%" as one quoted literal, so the text is
// searched for and never read as statement text.
QString statement(const QString &base, const QString &prefix, const QString &text);

// Column widths that fill the grid. Each column starts at the width of its
// title (the caller measures it with one "A" after it); the client width left
// after those, one pixel per column line and 11 for the row indicator is
// shared in proportion to the field sizes (integer division per column). When
// every size is 0, each column gets (gridWidth - spare) / columns, spare being
// the width of "AAAAAA".
QList<int> fitColumns(const QList<int> &titleWidths, const QList<int> &fieldSizes, int clientWidth, int gridWidth,
                      int spare);

} // namespace QuerySearch
