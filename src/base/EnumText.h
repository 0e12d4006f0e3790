#pragma once

#include <QString>

#include <iterator>
#include <utility>

// The words a value of a small enum is stored and shown as, kept in one table
// per enum so that writing and reading them back cannot part ways.
template <typename E>
using EnumWords = std::pair<E, const char *>;

// The words of value (UTF-8 in the table).
template <typename E, std::size_t N>
QString enumText(const EnumWords<E> (&table)[N], E value)
{
    for (const EnumWords<E> &w : table)
        if (w.first == value)
            return QString::fromUtf8(w.second);
    return QString();
}

// The value whose words are text; fallback for words of no value.
template <typename E, std::size_t N>
E enumOf(const EnumWords<E> (&table)[N], const QString &text, E fallback)
{
    for (const EnumWords<E> &w : table)
        if (text == QString::fromUtf8(w.second))
            return w.first;
    return fallback;
}
