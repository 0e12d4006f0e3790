/*
 * Maps a field's declared type to a Kind and converts a value between attribute text and QVariant
 * for that Kind. parseValue is the reading side and formatValue the writing side. For string
 * values of a boolean column, formatValue calls parseValue, so writing accepts the same spellings
 * that reading does.
 */
#include "data/DataPacketCodec.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QXmlStreamReader>

#include "base/CheckedFile.h"
#include "base/XmlText.h"

#include <climits>
#include <cmath>
#include <optional>

namespace DataPacketCodec {

bool hasDecimals(const DataPacketField &f)
{
    // Either the presence flag from the file or a positive decimals set by code makes a column
    // decimal.
    return f.hasDecimals || f.decimals > 0;
}

Kind kindOf(const DataPacketField &f)
{
    // The type is compared case-insensitively. "r4" is read as a double too.
    const QString t = f.type.toLower();
    if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4")
        || t == QLatin1String("ui1") || t == QLatin1String("ui2"))
        return Kind::Int;
    if (t == QLatin1String("i8") || t == QLatin1String("ui4"))
        return Kind::Int64;
    if (t == QLatin1String("r8") || t == QLatin1String("r4"))
        return Kind::Double;
    // "fixed" without decimals does not match here and falls through to Text at the end.
    if (t == QLatin1String("bcd") || t == QLatin1String("fixedfmt")
        || (t == QLatin1String("fixed") && hasDecimals(f)))
        return Kind::Decimal;
    if (t == QLatin1String("date"))
        return Kind::Date;
    if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime"))
        return Kind::DateTime;
    if (t == QLatin1String("time"))
        return Kind::Time;
    if (t == QLatin1String("boolean"))
        return Kind::Bool;
    if (t == QLatin1String("bin.hex")) {
        const QString s = f.subtype.toLower();
        // Only these three subtypes make a bin.hex column text. Any other or empty subtype is
        // base64 binary.
        if (s == QLatin1String("text") || s == QLatin1String("widetext") || s == QLatin1String("fmtmemo"))
            return Kind::Text;
        return Kind::Binary;
    }
    return Kind::Text;
}

// "hh:mm:ss" followed by milliseconds: three digits right after the seconds, or 1-3 after '.'/','.
std::optional<QTime> parseTime(QStringView s)
{
    // Three digits right after the seconds are milliseconds, as in "12:30:05123" giving 123. After
    // '.' or ',' the digits are padded on the right: "12:30:05.5" becomes "500", and ",05" becomes
    // "050", giving 50.
    static const QRegularExpression re(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)(?:(\\d{3})|[.,](\\d{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(s.toString());
    if (!m.hasMatch())
        return std::nullopt;
    int ms = 0;
    if (m.hasCaptured(4))
        ms = m.captured(4).toInt();
    else if (m.hasCaptured(5))
        ms = m.captured(5).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    // QTime rejects an hour above 23 and a minute or second above 59, which the pattern alone
    // allows.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDate> parseDate(QStringView s)
{
    if (s.size() != 8)
        return std::nullopt;
    // isDigit is Unicode-wide, so the check above 127 keeps other scripts' digits out. A month of
    // 13 passes this loop and fails isValid below.
    for (const QChar c : s)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    const QDate d(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool parseValue(Kind kind, const QString &text, QVariant *out)
{
    // Text is taken as is, so an empty attribute stays an empty string. Every other kind reads
    // empty text as null.
    if (kind == Kind::Text) {
        *out = text;
        return true;
    }
    if (text.isEmpty()) {
        *out = QVariant();
        return true;
    }
    bool ok = false;
    switch (kind) {
    case Kind::Text:
        break;
    case Kind::Int: {
        const int v = text.toInt(&ok);
        *out = v;
        return ok;
    }
    case Kind::Int64: {
        const qint64 v = text.toLongLong(&ok);
        *out = v;
        return ok;
    }
    case Kind::Double:
    case Kind::Decimal: {
        const double v = text.toDouble(&ok);
        *out = v;
        return ok && std::isfinite(v);
    }
    case Kind::Date: {
        const auto d = parseDate(text);
        *out = d ? QVariant(*d) : QVariant();
        return d.has_value();
    }
    case Kind::DateTime: {
        // The 'T' must be at index 8, right after YYYYMMDD, and the rest goes to parseTime.
        const qsizetype t = text.indexOf(QLatin1Char('T'));
        if (t != 8)
            return false;
        const auto d = parseDate(QStringView(text).left(8));
        const auto tm = parseTime(QStringView(text).mid(9));
        if (!d || !tm)
            return false;
        *out = QDateTime(*d, *tm, Qt::UTC);
        return true;
    }
    case Kind::Time: {
        const auto tm = parseTime(text);
        *out = tm ? QVariant(*tm) : QVariant();
        return tm.has_value();
    }
    case Kind::Bool:
        // "1" and "0" are also accepted, besides TRUE and FALSE in any case.
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) {
            *out = true;
            return true;
        }
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
            *out = false;
            return true;
        }
        return false;
    case Kind::Binary: {
        // Qt accepts a last group of one character, which holds less than a
        // byte: "E" would be a value of no bytes that reads back as null.
        QStringView digits(text);
        while (digits.endsWith(QLatin1Char('=')))
            digits.chop(1);
        if (digits.size() % 4 == 1)
            return false;
        // Characters outside the base64 alphabet make the decode fail rather than being skipped.
        const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *out = r.decoded;
        return bool(r);
    }
    }
    return false;
}

bool isStringType(const QVariant &v)
{
    // Values held as QString or QByteArray are parsed from their text rather than converted
    // directly.
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Text of a value for its column; false when the value does not fit the type.
bool formatValue(Kind kind, const DataPacketField &f, const QVariant &v, QString *out)
{
    switch (kind) {
    case Kind::Text:
        if (!v.canConvert<QString>())
            return false;
        *out = v.toString();
        return true;
    case Kind::Int:
    case Kind::Int64: {
        bool ok = false;
        qint64 n = 0;
        // Strings are trimmed and parsed. Doubles must be finite and whole and stay below 9.2e18
        // in size, so 3.0 gives "3" while 3.5 fails.
        if (isStringType(v)) {
            n = v.toString().trimmed().toLongLong(&ok);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            ok = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18;
            n = static_cast<qint64>(d);
        } else {
            n = v.toLongLong(&ok);
        }
        // Int columns also need the value to fit 32 bits: 3000000000 is written to an Int64 column
        // and refused for an Int column.
        if (!ok || (kind == Kind::Int && (n < INT_MIN || n > INT_MAX)))
            return false;
        *out = QString::number(n);
        return true;
    }
    case Kind::Double:
    case Kind::Decimal: {
        bool ok = false;
        const double d = isStringType(v) ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        if (kind == Kind::Decimal && hasDecimals(f)) {
            *out = QString::number(d, 'f', f.decimals);
            // A value that rounds to zero has no sign ("-0.0" would read back
            // as a zero that is written "0.0").
            static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
            if (negativeZero.match(*out).hasMatch())
                out->remove(0, 1);
        } else
            *out = QString::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case Kind::Date: {
        // A QDateTime contributes its date. Years outside 1..9999 are refused because the format
        // has four year digits.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            return false;
        *out = d.toString(QStringLiteral("yyyyMMdd"));
        return true;
    }
    case Kind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            return false;
        *out = dt.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T')
            + dt.time().toString(QStringLiteral("hh:mm:sszzz"));
        return true;
    }
    case Kind::Time: {
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        if (!t.isValid())
            return false;
        *out = t.toString(QStringLiteral("hh:mm:sszzz"));
        return true;
    }
    case Kind::Bool:
        if (isStringType(v)) {
            QVariant parsed;
            // Trimmed text goes through the reading rules, and empty text, which parses as null,
            // is refused.
            if (!parseValue(Kind::Bool, v.toString().trimmed(), &parsed) || parsed.isNull())
                return false;
            *out = parsed.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return true;
        }
        if (!v.canConvert<bool>())
            return false;
        *out = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    case Kind::Binary:
        if (!v.canConvert<QByteArray>())
            return false;
        *out = QString::fromLatin1(v.toByteArray().toBase64());
        return true;
    }
    return false;
}

bool isNullValue(const QVariant &v)
{
    // Both an invalid QVariant and one that reports isNull count as no value.
    return !v.isValid() || v.isNull();
}

} // namespace DataPacketCodec
