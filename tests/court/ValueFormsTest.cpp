/*
 * Pins down the value forms used for the court's text fields: accent removal and cleaning, digit
 * and width padding, decimal text with a comma, sixteen-character amounts with a point, dates, and
 * integer and number text. decimalForm feeds amountForm, moneyText and roundedAsWritten, and it
 * accepts doubles, decimal text or column QVariants. Functions with an ok flag report unparseable
 * input through it.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QVariant>

#include "court/ValueForms.h"

namespace {

struct TextCase {
    const char *input;
    const char *expected;
};

struct WidthCase {
    const char *input;
    int width;
    const char *expected;
};

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Only the listed letters map: º, ß, ø and capital Ÿ pass through, though small ÿ becomes y.
TEST(ValueForms, RemoveAcentosMapsEveryAccentedLetterAndKeepsTheRest)
{
    const TextCase cases[] = {
        {"áâãàäå", "aaaaaa"}, {"ÁÂÃÀÄÅ", "AAAAAA"}, {"éêèë", "eeee"},   {"ÉÊÈË", "EEEE"},
        {"íîìï", "iiii"},     {"ÍÎÌÏ", "IIII"},     {"óôõòö", "ooooo"}, {"ÓÔÕÒÖ", "OOOOO"},
        {"úûùü", "uuuu"},     {"ÚÛÙÜ", "UUUU"},     {"çÇñÑ", "cCnN"},   {"ýÿÝ", "yyY"},
        {"São Paulo - 1º ß ø Ÿ", "Sao Paulo - 1º ß ø Ÿ"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(removeAccents(u8(c.input)), u8(c.expected)) << c.input;
}

TEST(ValueForms, LimpaTexto)
{
    // Accents go and letters are upper-cased; quotes, backslash, slash and CR become spaces;
    // backticks, acute accents and hyphens are dropped. Ends are trimmed but inner spaces kept, so
    // "São João - d'Oeste" has two spaces between JOAO and D. Inner line feeds stay.
    const TextCase cases[] = {
        {"São João - d'Oeste", "SAO JOAO  D OESTE"},
        {"  a\"b\\c/d\re  ", "A B C D E"},
        {"x`y´z-w", "XYZW"},
        {"linha 1\nlinha 2\n", "LINHA 1\nLINHA 2"},
        {"\t Ação \r", "ACAO"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanText(u8(c.input)), u8(c.expected)) << c.input;
}

// The text rule cuts after cleaning, and a space the cut leaves at the end goes.
TEST(ValueForms, TextRuleCutToALength)
{
    // "Ação social" cleans to "ACAO SOCIAL", its first five characters are "ACAO " and the
    // trailing space is dropped; width -1 keeps all and 0 empties it.
    const WidthCase cases[] = {
        {"Ação social", 5, "ACAO"},
        {"a\tb\nc", 4, "A B"},
        {"Ação social", -1, "ACAO SOCIAL"},
        {"  ab  ", 0, ""},
        {"ab😀", 3, "AB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sagresText(u8(c.input), c.width), u8(c.expected)) << c.input << " " << c.width;
}

TEST(ValueForms, DigitsAndLineBreaks)
{
    EXPECT_EQ(onlyDigits("12.345.678/0001-90"), "12345678000190");
    // Only ASCII digits count: ½ and ² are dropped.
    EXPECT_EQ(onlyDigits(u8("a½b²c")), "");
    EXPECT_EQ(removeLineBreaks("a\r\nb\nc\rd"), "abcd");
}

TEST(ValueForms, WidthForms)
{
    const WidthCase zeros[] = {{"1234567", 5, "1234567"}, {"12", 5, "00012"}, {"", 3, "000"}, {"abc", 0, "abc"}};
    for (const auto &c : zeros)
        EXPECT_EQ(zeroPadLeft(c.input, c.width), c.expected) << c.input;

    // codeForm keeps letters and digits, upper-cases and zero-pads, never shortening: " 1.2 3 "
    // gives "123", then "000123".
    const WidthCase codes[] = {
        {"12.345.678/0001-90", 14, "12345678000190"}, {"3", 6, "000003"},       {" 1.2 3 ", 6, "000123"},
        {"ab-c", 5, "00ABC"},                         {"1234567", 3, "1234567"},
    };
    for (const auto &c : codes)
        EXPECT_EQ(codeForm(c.input, c.width), c.expected) << c.input;

    // numberForm keeps digits, strips leading zeros and pads back: "Nº 12/2014" gives "122014",
    // then "00122014". Twenty nines, past 64-bit range, pass through whole.
    const WidthCase numbers[] = {
        {"", 4, "0000"},
        {"007", 4, "0007"},
        {"000", 4, "0000"},
        {"Nº 12/2014", 8, "00122014"},
        {"99999999999999999999", 6, "99999999999999999999"},
        {"0004294967296", 4, "4294967296"},
    };
    for (const auto &c : numbers)
        EXPECT_EQ(numberForm(u8(c.input), c.width), c.expected) << c.input;

    EXPECT_EQ(padRight("abc", 5), "abc  ");
    EXPECT_EQ(padRight("abcdef", 4), "abcd");
    EXPECT_EQ(padRight("", 2), "  ");
}

TEST(ValueForms, FormataDecimalRoundsTheDecimalValueHalfAwayFromZero)
{
    struct Case {
        double x;
        int n;
        const char *expected;
    };
    // Rounding goes by the decimal value as written, half away from zero: 1.005 and 2.675 round up
    // though their doubles sit just below. A negative rounding to zero loses its sign, and a
    // negative count acts as 0.
    const Case cases[] = {
        {-1234.5, 2, "-1234,50"}, {1234.5, 2, "1234,50"},    {0.125, 2, "0,13"},
        {1.005, 2, "1,01"},       {2.675, 2, "2,68"},        {-2.675, 2, "-2,68"},
        {1.115, 2, "1,12"},       {0.285, 2, "0,29"},        {1.0049999, 2, "1,00"},
        {9.995, 2, "10,00"},      {-0.004, 2, "0,00"},       {0, 2, "0,00"},
        {-0.0, 2, "0,00"},        {1e20, 2, "100000000000000000000,00"},
        {1234567890123.45, 2, "1234567890123,45"},           {2.5, 0, "3"},
        {-2.5, 0, "-3"},          {0.1 + 0.2, 2, "0,30"},    {12.5, -1, "13"},
        {1e-7, 2, "0,00"},        {5e-3, 2, "0,01"},         {3.14159, 4, "3,1416"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decimalForm(c.x, c.n), c.expected) << c.x << " " << c.n;

    EXPECT_EQ(decimalForm(std::numeric_limits<double>::quiet_NaN(), 2), "0,00");
    EXPECT_EQ(decimalForm(std::numeric_limits<double>::infinity(), 2), "0,00");
}

TEST(ValueForms, FormataDecimalOfDecimalText)
{
    struct Case {
        const char *text;
        int n;
        const char *expected;
        bool ok;
    };
    // Both '.' and ',' act as the decimal point, with sign, spaces and exponent allowed; "" is
    // zero. "1 000", a second point, a lone "-" and "1e999" fail with "0,00".
    const Case cases[] = {
        {"1234.5", 2, "1234,50", true},  {"-1234.50", 2, "-1234,50", true}, {" 0.125 ", 2, "0,13", true},
        {"2.675", 2, "2,68", true},       {"1,005", 2, "1,01", true},        {"000012", 2, "12,00", true},
        {".5", 1, "0,5", true},           {"5.", 0, "5", true},              {"+7.25", 1, "7,3", true},
        {"1.5E+3", 2, "1500,00", true},   {"25e-4", 3, "0,003", true},       {"", 2, "0,00", true},
        {"99999999999999999999.995", 2, "100000000000000000000,00", true},
        {"abc", 2, "0,00", false},        {"1.2.3", 2, "0,00", false},       {"1e999", 2, "0,00", false},
        {"-", 2, "0,00", false},          {"1 000", 2, "0,00", false},
    };
    for (const auto &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(decimalForm(QString::fromUtf8(c.text), c.n, &ok), c.expected) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(ValueForms, FormataDecimalOfColumnValues)
{
    EXPECT_EQ(decimalForm(QVariant(), 2), "0,00");
    EXPECT_EQ(decimalForm(QVariant(2.675), 2), "2,68");
    EXPECT_EQ(decimalForm(QVariant(QStringLiteral("1.005")), 2), "1,01");
    // 9007199254740993 is one more than 2^53, beyond a double's exact range; the result keeps
    // every digit.
    EXPECT_EQ(decimalForm(QVariant(qlonglong(9007199254740993LL)), 1), "9007199254740993,0");
    EXPECT_EQ(decimalForm("0.125", 2), "0,13");
}

TEST(ValueForms, FormataValorAndMoney)
{
    // amountForm drops the sign and thousands dots, turns the comma into a point and zero-pads to
    // the width, leaving longer values whole.
    const WidthCase cases[] = {
        {"-1234,50", 16, "0000000001234.50"},
        {"1234,50", 16, "0000000001234.50"},
        {"1.234,50", 16, "0000000001234.50"},
        {" 0,00 ", 16, "0000000000000.00"},
        {"12345678901234567,89", 16, "12345678901234567.89"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(amountForm(c.input, c.width), c.expected) << c.input;

    EXPECT_EQ(amountForm(decimalForm(-1234.5, 2), 16), "0000000001234.50");
    // moneyText is amountForm at 16 of a two-decimal decimalForm: -2.675 gives "2,68", then
    // "0000000000002.68".
    EXPECT_EQ(moneyText(1234.5), "0000000001234.50");
    EXPECT_EQ(moneyText(-2.675), "0000000000002.68");
    EXPECT_EQ(moneyText(QStringLiteral("1234.5")), "0000000001234.50");
    EXPECT_EQ(moneyText(QVariant()), "0000000000000.00");
}

// Amounts in messages: every digit the value has, at least two decimals; a
// double with the fewest digits that read back as it.
TEST(ValueForms, ExactAmountText)
{
    // Text keeps every digit, trimmed only down to two decimals; the double 9999999999999999.99 is
    // already 1e16, and non-numeric text returns unchanged.
    const QList<std::pair<QVariant, const char *>> cases = {
        {QStringLiteral("9999999999999999.99"), "9999999999999999,99"},
        {QStringLiteral("-12345678901234.567"), "-12345678901234,567"},
        {QStringLiteral("1234.500"), "1234,50"},
        {9999999999999999.99, "10000000000000000,00"},
        {12345678901234.56, "12345678901234,56"},
        {0.1, "0,10"},
        {qlonglong(-5), "-5,00"},
        {QVariant(), "0,00"},
        {QStringLiteral("abc"), "abc"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(exactAmountText(value), expected) << value.toString().toStdString();
}

TEST(ValueForms, ArredondaReadsTheFormattedValueBack)
{
    // decimalForm's text is read back as a double, so 2.675 yields 2.68.
    EXPECT_DOUBLE_EQ(roundedAsWritten(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(roundedAsWritten(-1234.5, 2), -1234.5);
    EXPECT_EQ(roundedAsWritten(0.004, 2), 0.0);
    EXPECT_EQ(roundedAsWritten(-0.004, 2), 0.0);
    EXPECT_DOUBLE_EQ(roundedAsWritten(QVariant(QStringLiteral("10.005")), 2), 10.01);
    EXPECT_EQ(roundedAsWritten(QVariant(), 2), 0.0);
}

TEST(ValueForms, Dates)
{
    // Invalid or null dates are written as 1899-12-30, which isRealDate rejects like invalid
    // dates; QDate(2014, 2, 29) is itself invalid.
    EXPECT_EQ(dateForm(QDate()), "1899-12-30");
    EXPECT_EQ(dateForm(QDate(2014, 2, 3)), "2014-02-03");
    EXPECT_EQ(dateForm(QVariant()), "1899-12-30");
    EXPECT_EQ(dateForm(QVariant(QDateTime(QDate(2014, 12, 31), QTime(13, 5)))), "2014-12-31");

    EXPECT_TRUE(isRealDate(QDate(2014, 2, 28)));
    EXPECT_FALSE(isRealDate(QDate(1899, 12, 30)));
    EXPECT_FALSE(isRealDate(QDate(2014, 2, 29)));
    EXPECT_FALSE(isRealDate(QDate()));
    EXPECT_FALSE(isRealDate(QVariant()));
    EXPECT_TRUE(isRealDate(QVariant(QDate(2012, 2, 29))));

    // Rows hold month, year and last day: 1900 is no leap year, and months outside 1 to 12 give 0.
    const int lastDays[][3] = {{2, 2012, 29}, {2, 2014, 28}, {2, 2000, 29}, {2, 1900, 28},
                               {1, 2014, 31}, {4, 2014, 30}, {12, 2014, 31}, {13, 2014, 0}, {0, 2014, 0}};
    for (const auto &c : lastDays)
        EXPECT_EQ(lastDayOfMonth(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(ValueForms, IntegerText)
{
    struct Case {
        QVariant value;
        const char *expected;
        bool ok;
    };
    // Text is trimmed and loses leading zeros but keeps its sign and length; a double is rounded.
    // Empty text and non-whole text such as "1.0" fail with "".
    const Case cases[] = {
        {QVariant(QStringLiteral("04")), "4", true},
        {QVariant(QStringLiteral(" 122 ")), "122", true},
        {QVariant(QStringLiteral("000")), "0", true},
        {QVariant(QStringLiteral("-007")), "-7", true},
        {QVariant(QStringLiteral("123456789012345678901234")), "123456789012345678901234", true},
        {QVariant(42), "42", true},
        {QVariant(qlonglong(-9000000000LL)), "-9000000000", true},
        {QVariant(12.5), "13", true},
        {QVariant(), "0", true},
        {QVariant(QStringLiteral("")), "", false},
        {QVariant(QStringLiteral("1A")), "", false},
        {QVariant(QStringLiteral("1.0")), "", false},
    };
    for (const auto &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(integerText(c.value, &ok), c.expected) << c.value.toString().toStdString();
        EXPECT_EQ(ok, c.ok) << c.value.toString().toStdString();
    }
}

TEST(ValueForms, NumberText)
{
    struct Case {
        QVariant value;
        const char *expected;
        bool ok;
    };
    // A double prints with the fewest digits that read back as it, with a comma and no exponent;
    // numeric text loses trailing and leading zeros.
    const Case cases[] = {
        {QVariant(10.0), "10", true},
        {QVariant(12.5), "12,5", true},
        {QVariant(0.1 + 0.2), "0,30000000000000004", true},
        {QVariant(-0.75), "-0,75", true},
        {QVariant(1e20), "100000000000000000000", true},
        {QVariant(QStringLiteral("12.50")), "12,5", true},
        {QVariant(QStringLiteral("0010.000")), "10", true},
        {QVariant(7), "7", true},
        {QVariant(), "0", true},
        {QVariant(QStringLiteral("x")), "", false},
    };
    for (const auto &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(numberText(c.value, &ok), c.expected) << c.value.toString().toStdString();
        EXPECT_EQ(ok, c.ok) << c.value.toString().toStdString();
    }
}
