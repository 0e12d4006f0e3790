/*
 * Turns text typed into the register windows into an int or a date, and builds the Portuguese
 * error texts that name the field a value does not fit.
 */
#include "relations/TypedValues.h"

#include <limits>

namespace TypedValues {

std::optional<int> integer(const QString &text)
{
    const QString t = text.trimmed();
    // Ten characters at most keeps toLongLong in range. A sign or a space inside is refused by the
    // digit loop, so negatives never pass.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qlonglong v = t.toLongLong();
    // A ten-digit value can still pass the int range: "2147483648" is refused here, while
    // "2147483647" is returned.
    if (v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

QVariant date(const QString &text, bool *ok)
{
    *ok = true;
    QString bare = text;
    // Removing the mask's slashes and underscores leaves only what was typed. An untouched
    // "__/__/____" ends up blank, which gives a null QDate variant with *ok left true.
    bare.remove(QLatin1Char('/')).remove(QLatin1Char('_'));
    if (bare.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<QDate>());
    // The trimmed original text, slashes kept, is parsed. A half-typed "12/05/____" or a day 31 in
    // February gives an invalid date and *ok false.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        *ok = false;
        return QVariant(QMetaType::fromType<QDate>());
    }
    return d;
}

QString notANumber(const QString &fieldLabel)
{
    return QStringLiteral("O Campo ") + fieldLabel + QStringLiteral(" Aceita Somente Números!");
}

QString tooLong(const QString &fieldLabel, int maxLength)
{
    return QStringLiteral("O Campo ") + fieldLabel + QStringLiteral(" Aceita no Máximo ") + QString::number(maxLength)
           + QStringLiteral(" Caracteres!");
}

QString notADate(const QString &fieldLabel)
{
    return QStringLiteral("Data Inválida no Campo ") + fieldLabel + QStringLiteral("!");
}

QString errorCaption()
{
    return QStringLiteral("Erro");
}

} // namespace TypedValues
