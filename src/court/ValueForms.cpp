/*
 * Implements the text forms of ValueForms.h on a private Decimal held as digit strings. Text goes
 * through parseDecimal, doubles through fromDouble's shortest fixed text, and QVariants through
 * fromVariant; each ends as a normalized Decimal. rounded cuts it to n decimals on its digits, and
 * toText writes it with a comma and a sign. The text helpers build on one another: cleanText over
 * removeAccents, sagresText over cleanText, codeForm and amountForm over cleanText and
 * zeroPadLeft, and moneyText over decimalForm and amountForm. trimLow, used throughout, treats
 * every code unit up to 0x20 as space, so a no-break space stays.
 */
#include "court/ValueForms.h"

#include "base/ValueTypes.h"
#include "base/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Trims every control character and space, as the host's own trimming does.
QString trimLow(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// A decimal number as digit strings, so that rounding sees the digits a person
// would write rather than the binary value of a double.
struct Decimal {
    // After normalize(): integer has no leading zeros, fraction no trailing zeros, and a zero
    // value is never negative.
    bool negative = false;
    std::string integer; // no leading zeros; empty is 0
    std::string fraction;

    bool isZero() const
    {
        // Works on unnormalized digits too: "00" with "000" is zero.
        return integer.find_first_not_of('0') == std::string::npos
            && fraction.find_first_not_of('0') == std::string::npos;
    }

    void normalize()
    {
        const auto first = integer.find_first_not_of('0');
        integer = first == std::string::npos ? std::string() : integer.substr(first);
        const auto last = fraction.find_last_not_of('0');
        // "1.500" keeps fraction "5"; "0.0" leaves both strings empty.
        fraction = last == std::string::npos ? std::string() : fraction.substr(0, last + 1);
        if (isZero())
            negative = false;
    }
};

// Bounds how many zeros an exponent can add to the digit strings.
constexpr int MaxExponent = 400;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Optional sign, digits with one optional "." or "," and an optional exponent.
// A blank text is 0.
bool parseDecimal(const QString &text, Decimal *out)
{
    *out = Decimal();
    const QString t = trimLow(text);
    if (t.isEmpty())
        return true;
    qsizetype i = 0;
    // Only one sign is read; "+-1" then fails at the digit tests.
    if (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')) {
        out->negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    std::string intDigits;
    std::string fracDigits;
    while (i < t.size() && isDigit(t.at(i)))
        intDigits.push_back(char(t.at(i++).unicode()));
    // "," reads as ".", so "1,5" and "1.5" are equal; "5." and ".5" pass, a lone "." is rejected
    // below.
    if (i < t.size() && (t.at(i) == QLatin1Char('.') || t.at(i) == QLatin1Char(','))) {
        ++i;
        while (i < t.size() && isDigit(t.at(i)))
            fracDigits.push_back(char(t.at(i++).unicode()));
    }
    if (intDigits.empty() && fracDigits.empty())
        return false;
    long exponent = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        bool negExp = false;
        if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
            negExp = t.at(i++) == QLatin1Char('-');
        const qsizetype start = i;
        while (i < t.size() && isDigit(t.at(i))) {
            // Checked after each digit, so a long run of exponent digits fails before it can
            // overflow.
            exponent = exponent * 10 + (t.at(i++).unicode() - '0');
            if (exponent > MaxExponent)
                return false;
        }
        // "1e" and "1e+" have no exponent digits and fail.
        if (i == start)
            return false;
        if (negExp)
            exponent = -exponent;
    }
    // Anything left over fails the whole text: "1.2.3", "12abc".
    if (i != t.size())
        return false;

    const std::string all = intDigits + fracDigits;
    // point is where the decimal point falls in all: "12.5e-3" gives all "125", point -1, fraction
    // "0125"; "1.5E+3" gives point 4, integer "1500"; "123.45" splits at 3.
    const long point = long(intDigits.size()) + exponent;
    if (point <= 0) {
        out->fraction = std::string(size_t(-point), '0') + all;
    } else if (point >= long(all.size())) {
        out->integer = all + std::string(size_t(point - long(all.size())), '0');
    } else {
        out->integer = all.substr(0, size_t(point));
        out->fraction = all.substr(size_t(point));
    }
    out->normalize();
    return true;
}

// The shortest decimal text that reads back as x; non-finite values are 0.
Decimal fromDouble(double x)
{
    Decimal d;
    if (!std::isfinite(x))
        return d;
    char buf[512];
    // Fixed format with no precision asks for the shortest text that reads back as x, so 2.675
    // comes out as "2.675".
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    if (r.ec != std::errc())
        return d;
    // The result is not checked: the fixed text is only a sign, digits and a ".".
    parseDecimal(QString::fromLatin1(buf, r.ptr - buf), &d);
    return d;
}


bool fromVariant(const QVariant &value, Decimal *out)
{
    *out = Decimal();
    // Null and invalid values are 0 and count as read.
    if (value.isNull() || !value.isValid())
        return true;
    const int id = value.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        *out = fromDouble(value.toDouble());
        return true;
    }
    if (isIntegerType(id)) {
        // Integers go through their decimal text so no digit is lost to a double; unsigned types
        // are read unsigned so values above the signed range keep their sign.
        const bool isUnsigned = id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::ULong
            || id == QMetaType::UShort || id == QMetaType::UChar;
        return parseDecimal(isUnsigned ? QString::number(value.toULongLong()) : QString::number(value.toLongLong()),
                            out);
    }
    // Any other type is parsed from its text; a type QVariant cannot turn into text gives "",
    // which reads as 0.
    return parseDecimal(value.toString(), out);
}

// Rounds half away from zero to n decimals; the fraction ends with exactly n digits.
Decimal rounded(Decimal d, int n)
{
    if (n < 0)
        n = 0;
    if (int(d.fraction.size()) > n) {
        // Only the first dropped digit decides, on the magnitude alone, so the rounding is half
        // away from zero: 2.675 at 2 decimals rounds up, 2.6749 down.
        const bool up = d.fraction[size_t(n)] >= '5';
        d.fraction.resize(size_t(n));
        if (up) {
            // The carry runs through integer and fraction as one string: 9.995 at 2 gives "999",
            // all nines turn to "000", a "1" is prepended, and the split leaves "10" and "00".
            std::string digits = d.integer + d.fraction;
            int i = int(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[size_t(i)] == '9') {
                    digits[size_t(i)] = '0';
                } else {
                    ++digits[size_t(i)];
                    break;
                }
            }
            if (i < 0)
                digits.insert(digits.begin(), '1');
            const size_t intLen = digits.size() - size_t(n);
            d.integer = digits.substr(0, intLen);
            d.fraction = digits.substr(intLen);
        }
    }
    // Pads short fractions as well: 1.5 at 2 decimals gets "50".
    d.fraction.resize(size_t(n), '0');
    // -0.004 at 2 decimals becomes "0,00" without a sign.
    if (d.isZero())
        d.negative = false;
    return d;
}

QString toText(const Decimal &d)
{
    const auto first = d.integer.find_first_not_of('0');
    // An empty integer part is written as "0".
    QString s = first == std::string::npos ? QStringLiteral("0") : QString::fromLatin1(d.integer.substr(first));
    if (!d.fraction.empty())
        s += QLatin1Char(',') + QString::fromLatin1(d.fraction);
    if (d.negative && !d.isZero())
        s.prepend(QLatin1Char('-'));
    return s;
}

QString removeAll(QString s, QChar c)
{
    s.remove(c);
    return s;
}

} // namespace

QString removeAccents(const QString &s)
{
    // Both tables are read by index, the k-th letter of from becoming the k-th of to, so they must
    // keep the same length and order.
    static const QString from =
        QString::fromUtf8("áâãàäåÁÂÃÀÄÅéêèëÉÊÈËíîìïÍÎÌÏóôõòöÓÔÕÒÖúûùüÚÛÙÜçÇñÑýÿÝ");
    static const QString to = QStringLiteral("aaaaaaAAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcCnNyyY");
    QString r = s;
    for (QChar &c : r) {
        const qsizetype k = from.indexOf(c);
        if (k >= 0)
            c = to.at(k);
    }
    return r;
}

QString cleanText(const QString &s)
{
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'\'':
        case u'"':
        case u'\\':
        case u'/':
        case u'\r':
            r += QLatin1Char(' ');
            break;
        case u'-':
        case u'`':
        case u'\u00B4':
            break;
        default:
            r += c;
        }
    }
    // Accents go before the upper-casing, so "ç" ends as "C".
    return trimLow(removeAccents(r).toUpper());
}

QString sagresText(const QString &s, qsizetype maxLength)
{
    QString t = cleanText(xmlCarriableText(s));
    for (QChar &c : t)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    // The cut counts cleaned characters, and the final trimLow drops a space the cut leaves at the
    // end.
    if (maxLength >= 0 && t.size() > maxLength) {
        t.truncate(maxLength);
        // Half a surrogate pair is no character.
        if (!t.isEmpty() && t.back().isHighSurrogate())
            t.chop(1);
    }
    return trimLow(t);
}

bool isSagresText(const QString &s)
{
    // Accepted only when cleaning changes nothing: "joão" gives "JOAO" and is refused.
    return sagresText(s) == s;
}

QString onlyDigits(const QString &s)
{
    QString r;
    for (const QChar c : s)
        if (isDigit(c))
            r += c;
    return r;
}

QString removeLineBreaks(const QString &s)
{
    QString r = s;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

QString zeroPadLeft(const QString &s, int n)
{
    return s.rightJustified(n, QLatin1Char('0'));
}

QString codeForm(const QString &s, int n)
{
    const QString t = trimLow(cleanText(removeAll(s, QLatin1Char('.'))));
    return zeroPadLeft(removeAll(t, QLatin1Char(' ')), n);
}

QString numberForm(const QString &s, int n)
{
    QString d = onlyDigits(s);
    // Leading zeros dropped as text: no integer type limits the value.
    qsizetype first = 0;
    // The loop stops at the last character, so "000" keeps one "0": " 0012.3" gives digits
    // "00123", then "123".
    while (first < d.size() - 1 && d.at(first) == QLatin1Char('0'))
        ++first;
    d = d.isEmpty() ? QStringLiteral("0") : d.mid(first);
    return codeForm(removeAll(d, QLatin1Char('.')), n);
}

QString decimalForm(double x, int n)
{
    // 2.675 becomes "2.675", rounds to "2" and "68", and is written "2,68".
    return toText(rounded(fromDouble(x), n));
}

QString decimalForm(const QString &decimalText, int n, bool *ok)
{
    Decimal d;
    const bool parsed = parseDecimal(decimalText, &d);
    if (ok)
        *ok = parsed;
    // Text that does not parse gives the zero form: "abc" at 2 decimals is "0,00".
    return toText(rounded(parsed ? d : Decimal(), n));
}

QString decimalForm(const QVariant &value, int n, bool *ok)
{
    Decimal d;
    const bool parsed = fromVariant(value, &d);
    if (ok)
        *ok = parsed;
    return toText(rounded(parsed ? d : Decimal(), n));
}

QString amountForm(const QString &s, int n)
{
    // cleanText already deletes "-"; "-1234,50" becomes "1234,50", then "1234.50", then
    // zero-filled to n.
    QString t = trimLow(cleanText(removeAll(s, QLatin1Char('.'))));
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char('-'));
    return zeroPadLeft(t, n);
}

double roundedAsWritten(double x, int n)
{
    return decimalForm(x, n).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

double roundedAsWritten(const QVariant &value, int n)
{
    return decimalForm(value, n).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

QString dateForm(const QDate &d)
{
    // An invalid date gives the zero date.
    if (!d.isValid())
        return QStringLiteral("1899-12-30");
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateForm(const QVariant &value)
{
    // Null becomes an invalid QDate and so the zero date; a timestamp keeps only its date.
    return dateForm(value.isNull() ? QDate() : value.toDate());
}

bool isRealDate(const QDate &d)
{
    return d.isValid() && d != QDate(1899, 12, 30);
}

bool isRealDate(const QVariant &value)
{
    return !value.isNull() && isRealDate(value.toDate());
}

QString padRight(const QString &s, int n)
{
    // A non-positive width gives "" instead of reaching the justification.
    if (n <= 0)
        return QString();
    // padRight("AB", 4) gives "AB  "; longer text is cut to n.
    return s.left(n).leftJustified(n, QLatin1Char(' '));
}

int lastDayOfMonth(int m, int y)
{
    // An out-of-range month is answered before a QDate is built; daysInMonth gives 29 for February
    // of a leap year.
    if (m < 1 || m > 12)
        return 0;
    return QDate(y, m, 1).daysInMonth();
}

QString integerText(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = true;
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    const int id = value.metaType().id();
    // Numeric types round to no decimals: 2.5 gives "3", -2.5 gives "-3".
    if (id == QMetaType::Double || id == QMetaType::Float || isIntegerType(id)) {
        Decimal d;
        fromVariant(value, &d);
        return toText(rounded(d, 0));
    }
    const QString t = trimLow(value.toString());
    qsizetype i = 0;
    if (!t.isEmpty() && (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')))
        i = 1;
    // Starts false when nothing follows the sign, so "", "+" and "-" are rejected, as are "12.0"
    // and "1e3".
    bool digitsOnly = i < t.size();
    for (qsizetype k = i; k < t.size() && digitsOnly; ++k)
        digitsOnly = isDigit(t.at(k));
    if (!digitsOnly) {
        if (ok)
            *ok = false;
        return QString();
    }
    Decimal d;
    // Parsing drops leading zeros and the sign of zero: "007" gives "7", "-0" gives "0".
    parseDecimal(t, &d);
    return toText(d);
}

QString numberText(const QVariant &value, bool *ok)
{
    Decimal d;
    const bool parsed = fromVariant(value, &d);
    if (ok)
        *ok = parsed;
    if (!parsed)
        return QString();
    d.normalize();
    // No rounding is applied, so every digit stays and trailing zeros do not: 12.50 gives "12,5".
    return toText(d);
}

QString moneyText(const QVariant &value)
{
    // -1234.5 becomes "-1234,50", then "0000000001234.50", 16 characters.
    return amountForm(decimalForm(value, 2), MoneyWidth);
}

QString exactAmountText(const QVariant &value)
{
    Decimal d;
    // A value that cannot be read is shown as its own text.
    if (!fromVariant(value, &d))
        return value.toString();
    // At least two decimals, more kept when present: 7 gives "7,00", 1.005 gives "1,005".
    if (d.fraction.size() < 2)
        d.fraction.resize(2, '0');
    return toText(d);
}

QString wideMoneyMessage(const QVariant &value)
{
    return QStringLiteral("VALOR MAIOR QUE O CAMPO (%1 POSIÇÕES): %2").arg(MoneyWidth).arg(exactAmountText(value));
}

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Only ASCII digits count; other Unicode digits make the text fail.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
