/*
 * Builds the bytes of a semicolon-separated CSV, one line for the header and one for each row, and
 * turns dot-decimal amounts into comma-decimal ones for its cells.
 */
#include "base/SpreadsheetCsv.h"

#include <QRegularExpression>

namespace {

QString field(const QString &value)
{
    // Only a field that would split a cell or a line gets quoted; every other field passes through
    // as it is.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\r'))
        && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled, so a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void appendLine(QString *out, const QStringList &fields)
{
    QStringList line;
    line.reserve(fields.size());
    for (const QString &f : fields)
        line << field(f);
    *out += line.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

} // namespace

QByteArray spreadsheetCsv(const QStringList &header, const QList<QStringList> &rows)
{
    QString text;
    appendLine(&text, header);
    for (const QStringList &row : rows)
        appendLine(&text, row);
    // The byte-order mark goes once in front of the whole UTF-8 text, not once per line.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString decimalComma(const QString &amount)
{
    // Only a plain amount with exactly two decimals matches. "-12.50" becomes "-12,50", while
    // "12.5" and "1.234,00" come back unchanged.
    static const QRegularExpression money(QStringLiteral("^-?\\d+\\.\\d{2}$"));
    if (!money.match(amount).hasMatch())
        return amount;
    QString v = amount;
    v.replace(QLatin1Char('.'), QLatin1Char(','));
    return v;
}
