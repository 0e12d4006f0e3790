/*
 * Checks each leaf value as it closes and files it into the current record for the record-level
 * rules. checkLeaf asks leafRule for a fault of form and, only when the form passes, asks
 * tableRule whether a code is in the loaded court tables; the first fault found is reported at the
 * leaf's line and path. Leaves at least two levels below the root are then stored by recordLeaf
 * under a key that endItem and endRecord read back.
 */
#include "validate/FileScan.h"

#include <QDate>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "court/CourtTables.h"
#include "court/ValueForms.h"

namespace validate {
namespace detail {

bool allDigits(const QString &v)
{
    // Empty text is not all digits, so every caller treats an empty value as failing.
    if (v.isEmpty())
        return false;
    for (QChar c : v)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QDate isoDate(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern demands exactly yyyy-MM-dd before parsing; "2023-02-30" matches it but gives an
    // invalid QDate.
    if (!re.match(v).hasMatch())
        return {};
    return QDate::fromString(v, Qt::ISODate);
}

qint64 cents(const QString &money)
{
    // 13 digits, a dot, 2 digits: checked before.
    QString d = money;
    // The form was checked, so dropping the dot leaves fifteen digits: "0000000001234.56" becomes
    // 123456.
    d.remove(QLatin1Char('.'));
    return d.toLongLong();
}

// The key as the host holds it: numbers without the zeros the file pads them with.
QString hostKey(const HostSource &s, const QString &fileValue)
{
    QString v = fileValue;
    if (s.numericKey && allDigits(v)) {
        // Strips leading zeros but keeps one digit: "00000042" gives "42", "0000" gives "0"; keys
        // with any non-digit stay as written. The result reads like "ID = 42".
        while (v.size() > 1 && v.startsWith(QLatin1Char('0')))
            v.remove(0, 1);
    }
    return s.keyColumn + QStringLiteral(" = ") + v;
}

// Returns the first rule the value breaks, or empty text when it passes; the leaf's form picks the
// checks.
QString FileScan::leafRule(const Node &n, const QString &v) const
{
    switch (n.form) {
    case Form::None:
        return {};
    case Form::Text:
        // A listed fixed value, such as the entry's placeholder history, passes before any length
        // or character rule.
        if (n.values.contains(v))
            return {};
        // Order: empty, too long, too short, then characters; a width of 0 sets no maximum.
        if (v.isEmpty() && n.minLength > 0)
            return R::Empty;
        if (n.width > 0 && v.size() > n.width)
            return R::TooLong;
        if (v.size() < n.minLength)
            return R::TooShort;
        // The writers' own rule, so that the two never part ways.
        if (!isSagresText(v))
            return R::Unclean;
        return {};
    case Form::FreeText:
        // Whitespace only counts as empty here, and free text gets no character check.
        if (v.trimmed().isEmpty() && n.minLength > 0)
            return R::Empty;
        if (n.width > 0 && v.size() > n.width)
            return R::TooLong;
        return {};
    case Form::Digits:
        if (v.isEmpty())
            return R::Empty;
        if (!allDigits(v))
            return R::DigitsOnly;
        // Digits needs the exact width; DigitsUpTo below accepts any length up to it.
        if (v.size() != n.width)
            return R::Width;
        return {};
    case Form::DigitsUpTo:
        if (v.isEmpty())
            return R::Empty;
        if (!allDigits(v))
            return R::DigitsOnly;
        if (v.size() > n.width)
            return R::Width;
        return {};
    case Form::Integer: {
        // No leading zero and one to nine digits: "0" and "123" pass, "012" fails.
        static const QRegularExpression re(QStringLiteral("^(0|[1-9]\\d{0,8})$"));
        return re.match(v).hasMatch() ? QString() : R::Integer;
    }
    case Form::Decimal: {
        static const QRegularExpression re(QStringLiteral("^(0|[1-9]\\d*)(,\\d+)?$"));
        return re.match(v).hasMatch() ? QString() : R::Decimal;
    }
    case Form::Money: {
        static const QRegularExpression re(QStringLiteral("^\\d{13}\\.\\d{2}$"));
        return re.match(v).hasMatch() ? QString() : R::Money;
    }
    case Form::Date:
    case Form::DateInMonth: {
        // That exact date gets its own rule rather than passing as a valid date.
        if (v == QLatin1String("1899-12-30"))
            return R::NoDate;
        const QDate d = isoDate(v);
        if (!d.isValid())
            return R::Date;
        // Checked only once the file's month and year are known; "2023-04-30" fails in a May 2023
        // file.
        if (n.form == Form::DateInMonth && m_month.month > 0 && !m_month.year.isEmpty()
            && (d.month() != m_month.month || QString::number(d.year()) != m_month.year))
            return R::DateMonth;
        return {};
    }
    case Form::Year:
    case Form::ExerciseYear: {
        // Four digits from 1900 to 2099.
        static const QRegularExpression re(QStringLiteral("^(19|20)\\d{2}$"));
        if (!re.match(v).hasMatch())
            return R::Year;
        if (n.form == Form::ExerciseYear && !m_month.year.isEmpty() && v != m_month.year)
            return R::ExerciseYear;
        return {};
    }
    case Form::Cpf:
        return cpfValid(v) ? QString() : R::Cpf;
    case Form::CpfCnpj:
        return cpfValid(v) || cnpjValid(v) ? QString() : R::CpfCnpj;
    case Form::Creditor:
        // Unlike CpfCnpj, the fourteen-zero creditor passes.
        return v == Zeros14 || cpfValid(v) || cnpjValid(v) ? QString() : R::CpfCnpj;
    case Form::Enum:
        return n.values.contains(v) ? QString() : R::Enum;
    case Form::Constant:
        // Compares with the first listed value only.
        return v == n.values.value(0) ? QString() : R::Constant;
    case Form::BankAccount: {
        if (v.isEmpty())
            return R::Empty;
        // All but the last character must be digits, the last a digit or X: width 12 accepts
        // "12345678901X".
        if (!allDigits(v.chopped(1)) || !(v.back().isDigit() || v.back() == QLatin1Char('X')))
            return R::DigitsOnly;
        return v.size() != n.width ? R::Width : QString();
    }
    case Form::Account:
        if (!allDigits(v))
            return R::Account;
        // Empty also fails, since allDigits rejects it.
        return v.size() > n.width ? R::Account : QString();
    }
    return {};
}

QString FileScan::tableRule(const Node &n, const QString &v) const
{
    // Only the tables that were loaded: a table missing from the folder
    // leaves its codes unchecked, as in the run.
    const CourtTables *t = m_month.tables;
    if (!t)
        return {};
    if (n.name == QLatin1String("tipoFontRecurso") && t->has(CourtTables::Fonte) && !t->containsFonte(v))
        return R::SourceNotInTable;
    // Codes are padded to three digits first: "7" is looked up as "007".
    if (n.name == QLatin1String("codigoAplicacao") && t->has(CourtTables::Aplicacao)
        && !t->containsAplicacao(v.rightJustified(3, QLatin1Char('0'))))
        return R::ApplicationNotInTable;
    // Two digits of the element, three of the sub-element.
    if (n.name == QLatin1String("codigoSubeDespesa") && v.size() == 5 && t->has(CourtTables::Sub)
        && !t->containsSub(v.left(2), v.mid(2)))
        return R::SubElementNotInTable;
    return {};
}

void FileScan::recordLeaf(const Frame &f, const QString &v)
{
    Record &r = m_inItem ? m_item : m_record;
    if (!r.def)
        return;
    // The key leaves out the record, the choice and the current-account
    // element; the path kept is the qualified one below the record.
    size_t at = 1;
    // Inside an item the record frame is the last stack frame holding the item's definition;
    // otherwise the record sits at index 1, under the root.
    if (m_inItem)
        for (size_t i = 0; i < m_stack.size(); ++i)
            if (m_stack[i].def == r.def)
                at = i;
    QString key, below;
    for (size_t i = at + 1; i < m_stack.size(); ++i) {
        const Frame &s = m_stack[i];
        below += QLatin1Char('/') + s.segment;
        // Choice frames and the item's kind frame are left out of the key, so cpfCnpjCredor under
        // ContaCorrente/CredorFornecedor is stored as "cpfCnpjCredor", while numero under
        // numeroDecreto becomes "numeroDecreto/numero".
        if (s.def->choice || (m_inItem && s.def->name == r.kind))
            continue;
        if (!key.isEmpty())
            key += QLatin1Char('/');
        key += s.def->name;
    }
    // A second leaf with the same key replaces the first.
    r.values.insert(key, {v, f.line, below});
}

void FileScan::checkLeaf(const Frame &f)
{
    const QString &v = f.text;
    // A code the table lacks is checked only once its form is right.
    QString rule = leafRule(*f.def, v);
    if (rule.isEmpty())
        rule = tableRule(*f.def, v);
    if (!rule.isEmpty())
        report(f.line, path(), rule, v);
    // Only leaves below the root's direct children are stored.
    if (m_stack.size() > 2)
        recordLeaf(f, v);
}

} // namespace detail
} // namespace validate
