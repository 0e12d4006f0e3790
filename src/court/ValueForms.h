#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The text forms every element writer gives to database values. They hold no
// state and never fail: a value they cannot read gives the form of zero (or of
// the zero date), and the functions with an `ok` argument say so.
//
// Decimal values are handled as decimal text. A double is first turned into
// the shortest text that reads back as the same double (0.125, 1.005, 2.675),
// and rounding works on those digits, half away from zero: 2.675 gives 2,68
// as on paper, not 2,67 as its binary value would.

// Accented Latin letters to their plain letter; every other character unchanged.
// Host: REMOVE_ACENTOS
QString removeAccents(const QString &s);
// Apostrophe, double quote, backslash, slash and CR to a space; hyphen, grave
// and acute accents deleted; accents removed; upper case; trimmed at both ends
// (line feeds inside stay).
// Host: LIMPA_TEXTO
QString cleanText(const QString &s);
// The one rule for the characters of a text element of the SAGRES files: the
// writers send what it gives, and the read-back of the files accepts a text
// only when the rule leaves it unchanged (isSagresText). Over the base layer
// (xmlCarriableText: what XML cannot carry goes), cleanText; then a tab or
// line feed left inside becomes a space, as cleanText does with a carriage
// return: inside a name or a history it parts words, and no text of the
// layout spans lines. With maxLength >= 0 the text is cut to that length
// after cleaning, and a space the cut leaves at the end goes too.
QString sagresText(const QString &s, qsizetype maxLength = -1);
bool isSagresText(const QString &s);
// The digits 0-9 of s, in order.
// Host: SO_NUMEROS
QString onlyDigits(const QString &s);
// Not empty and nothing but the digits 0-9.
bool isDigits(const QString &text);
// s without CR and LF.
// Host: REMOVE_QUEBRAS
QString removeLineBreaks(const QString &s);
// s padded on the left with "0" to n characters; a longer s is never cut.
// Host: ZEROS_ESQUERDA
QString zeroPadLeft(const QString &s, int n);
// Dots, separators and spaces out, then zero-filled to n.
// Host: FORMATA_CODIGO
QString codeForm(const QString &s, int n);
// The integer written by the digits of s (blank is 0), without leading zeros,
// zero-filled to n. Any number of digits is accepted: a value beyond 32 bits
// keeps all its digits, it is neither cut nor wrapped.
// Host: FORMATA_NUMERO
QString numberForm(const QString &s, int n);

// x rounded to n decimals (n < 0 is taken as 0), fixed notation, no thousands
// separator, "," as decimal separator, "-" before a negative value. A value that
// rounds to zero has no sign. NaN and infinities give the form of 0.
// Host: FORMATA_DECIMAL
QString decimalForm(double x, int n);
// The same for a value read as decimal text ("1234.5", "-0.125", "1,5",
// "1.5E+3"); surrounding spaces are ignored and a blank text is 0. A text that
// is not a number gives the form of 0 and sets *ok to false.
QString decimalForm(const QString &decimalText, int n, bool *ok = nullptr);
// A column value: null is 0, text as above, integers exactly, floating values
// as doubles.
QString decimalForm(const QVariant &value, int n, bool *ok = nullptr);
inline QString decimalForm(const char *decimalText, int n, bool *ok = nullptr)
{
    return decimalForm(QString::fromUtf8(decimalText), n, ok);
}

// Money and code text: dots, separators, spaces and any "-" out, "," to ".",
// zero-filled to n. The sign is dropped on purpose: it travels in its own field.
// Host: FORMATA_VALOR
QString amountForm(const QString &s, int n);
// The number decimalForm(x, n) writes, read back.
// Host: ARREDONDA
double roundedAsWritten(double x, int n);
double roundedAsWritten(const QVariant &value, int n);

// "YYYY-MM-DD"; a null or invalid date is the zero date, "1899-12-30".
// Host: FORMATA_DATA
QString dateForm(const QDate &d);
// A column value (DATE or TIMESTAMP); null is the zero date.
QString dateForm(const QVariant &value);
// True for a real calendar date other than the zero date 1899-12-30.
// Host: DATA_VALIDA
bool isRealDate(const QDate &d);
bool isRealDate(const QVariant &value);

// The first n characters of s, padded with spaces to n.
// Host: COMPLETA_DIREITA
QString padRight(const QString &s, int n);
// The last day (28 to 31) of month m of year y; 0 for a month outside 1-12.
// Host: ULTIMO_DIA
int lastDayOfMonth(int m, int y);

// An "integer" element value: decimal text without leading zeros ("-" kept for
// negatives). Null is "0". Text must be an optional sign and digits, spaces
// around allowed; a longer integer than 64 bits keeps its digits. A floating
// value is rounded half away from zero. Anything else gives "" and *ok false.
QString integerText(const QVariant &value, bool *ok = nullptr);
// A "number" element value: the shortest decimal text of the value, "," as
// decimal separator, no exponent, no trailing zeros (10 -> "10", 12.5 -> "12,5").
// Null is "0". Text that is not a number gives "" and *ok false.
QString numberText(const QVariant &value, bool *ok = nullptr);
// The width of a money field of the files.
constexpr int MoneyWidth = 16;
// The money form of the files: amountForm(decimalForm(value, 2), 16).
QString moneyText(const QVariant &value);
// An amount as the host holds it, for messages: never rounded, every digit
// that counts, at least two decimals, "," as decimal separator. A floating
// value shows the fewest digits that read back as the same double (DOUBLE
// PRECISION holds 9999999999999999.99 as 10000000000000000, shown as such).
QString exactAmountText(const QVariant &value);
// What the log says of an amount wider than the money field.
QString wideMoneyMessage(const QVariant &value);
