#include "base/XmlText.h"

namespace {

bool dropped(char16_t u)
{
    if (u < 0x20)
        return u != u'\t' && u != u'\n' && u != u'\r';
    return (u >= 0x7F && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF;
}

// Length of the character at i that may stay (1 or 2 code units), 0 when it goes.
int keptAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 0;
    if (c.isLowSurrogate())
        return 0;
    return dropped(c.unicode()) ? 0 : 1;
}

} // namespace

bool isXmlCarriable(const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        const int n = keptAt(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QString xmlCarriableText(const QString &text)
{
    // Nearly all text is clean: hand it back without a copy.
    if (isXmlCarriable(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int n = keptAt(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        out.append(text.constData() + i, n);
        i += n;
    }
    return out;
}
