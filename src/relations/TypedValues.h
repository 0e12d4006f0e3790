#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Values a person types into the register windows, checked against the type
// of their column before any statement sees them.
namespace TypedValues {

// A whole number that fits an INTEGER column: blanks around it are ignored,
// anything but the digits 0 to 9 is refused. nullopt when it does not fit.
std::optional<int> integer(const QString &text);

// A date typed as dd/mm/yyyy. The separators and the mask's blanks alone
// (an empty field) give a null value; *ok is false for a date that does not
// exist or is not complete.
QVariant date(const QString &text, bool *ok);

// The messages that name the field the value does not fit; caption "Erro".
QString notANumber(const QString &fieldLabel);
QString tooLong(const QString &fieldLabel, int maxLength);
QString notADate(const QString &fieldLabel);
QString errorCaption();

} // namespace TypedValues
