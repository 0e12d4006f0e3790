#pragma once

#include <QString>
#include <QVariant>

// The order and equality the host database gives its texts (character set
// WIN1252, its default binary collation): spaces at the end do not count,
// then the Windows-1252 bytes compare one by one, a text that is the start of
// another coming first; null comes before any text. Used where entries are
// read in one pass and the client orders what the server no longer sorts.
int compareHostText(const QVariant &a, const QVariant &b);

// The same for texts known not to be null.
int compareHostText(const QString &a, const QString &b);

// The Windows-1252 byte of a character (its own code for those that the
// character set does not hold, which the database cannot have stored).
uint win1252Byte(QChar c);

// An exact decimal read from its text ("-12.30"): the digits as an integer
// and how many of them are decimals. False for any other text.
bool parseDecimal(const QString &text, qint64 *digits, int *scale);
