/*
 * Reproduces in client code the order and equality the host database gives its texts, and reads
 * exact decimals from text. compareHostText drops end spaces through lengthWithoutEndSpaces, walks
 * the common length and asks win1252Byte only where two characters differ; parseDecimal stands
 * apart and keeps a value as integer digits plus a scale.
 */
#include "export/entries/TextOrder.h"

#include <limits>

uint win1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    // Below 0x80 and from 0xA0 to 0xFF the code already is the byte, so only other characters
    // search the table.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The characters Windows-1252 places between 0x80 and 0x9F.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (uint i = 0; i < 32; ++i)
        if (high[i] == u)
            return 0x80 + i;
    return u;
}

namespace {

qsizetype lengthWithoutEndSpaces(const QString &s)
{
    qsizetype n = s.size();
    // Only U+0020 is dropped: a text of spaces alone has length 0, and a tab at the end stays.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n;
}

} // namespace

int compareHostText(const QString &a, const QString &b)
{
    const qsizetype na = lengthWithoutEndSpaces(a);
    const qsizetype nb = lengthWithoutEndSpaces(b);
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(i);
        if (ca == cb)
            continue;
        const uint ba = win1252Byte(ca);
        const uint bb = win1252Byte(cb);
        // Different characters that map to the same byte count as equal, and the walk goes on.
        if (ba != bb)
            return ba < bb ? -1 : 1;
    }
    // With the common part equal the shorter text comes first: "ab" against "ab  " gives 0, and
    // "a" against "ab" gives -1.
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int compareHostText(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    return compareHostText(a.toString(), b.toString());
}

bool parseDecimal(const QString &text, qint64 *digits, int *scale)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        ++i;
    qint64 value = 0;
    int decimals = -1;
    bool any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.') && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // Refuses before value*10+9 could pass the qint64 maximum, so the multiplication never
        // overflows.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        value = value * 10 + (c.unicode() - u'0');
        any = true;
        if (decimals >= 0)
            ++decimals;
    }
    // A lone sign or dot fails, and so does a second dot. "12." reads as 12 with scale 0, and
    // "-12.30" as -1230 with scale 2.
    if (!any)
        return false;
    *digits = negative ? -value : value;
    *scale = decimals < 0 ? 0 : decimals;
    return true;
}
