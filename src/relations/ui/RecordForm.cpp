/*
 * Binds named row-set fields to editing controls and moves values between them. Each add call
 * appends a Field recording its kind, the widget that holds the value and the widget that takes
 * focus and keys, and installs the form as that input's event filter. load() pushes the current
 * row through setValue(). store() converts and checks every typed field before writing any of them
 * to the row set. The same filter moves focus on Enter, Up and Down and, only while
 * setActive(true), runs leave actions when a field loses focus.
 */
#include "relations/ui/RecordForm.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "widgets/DateField.h"
#include "data/RowSet.h"
#include "base/UserDialogs.h"
#include "relations/TypedValues.h"

RecordForm::RecordForm(UserDialogs &dialogs, QObject *parent) : QObject(parent), m_dialogs(dialogs) {}

// The returned pointer points into m_fields and is used at once by addText and addChoice to set
// maxLength or codes, before any later add can append.
RecordForm::Field *RecordForm::add(const QString &field, const QString &label, Kind kind, QWidget *widget,
                                   QWidget *input)
{
    Field f;
    f.name = field;
    f.label = label;
    f.kind = kind;
    f.widget = widget;
    f.input = input;
    m_fields.append(f);
    input->installEventFilter(this);
    return &m_fields.last();
}

void RecordForm::addText(const QString &field, const QString &label, QLineEdit *edit, int maxLength)
{
    add(field, label, Kind::Text, edit, edit)->maxLength = maxLength;
}

void RecordForm::addInteger(const QString &field, const QString &label, QLineEdit *edit)
{
    add(field, label, Kind::Integer, edit, edit);
}

void RecordForm::addDate(const QString &field, const QString &label, DateField *date)
{
    // The DateField stays the widget that reads and writes the date, but its inner editor is the
    // input, so focus, keys and fieldOf() lookups go through the editor.
    add(field, label, Kind::Date, date, date->editor());
}

void RecordForm::addChoice(const QString &field, const QString &label, QComboBox *combo, const QStringList &codes)
{
    add(field, label, Kind::Choice, combo, combo)->codes = codes;
}

void RecordForm::addDisplay(const QString &field, QLineEdit *edit)
{
    // Read-only and unfocusable, so it changes only through setValue(); moveFocus also leaves
    // Display fields out of the key order.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    add(field, QString(), Kind::Display, edit, edit);
}

RecordForm::Field *RecordForm::find(const QString &field)
{
    // Names match case-insensitively, so "Nome" and "NOME" reach the same field; if two fields
    // share a name, the first one added wins.
    for (Field &f : m_fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const RecordForm::Field *RecordForm::find(const QString &field) const
{
    // Reuses the non-const search; the result goes back as const.
    return const_cast<RecordForm *>(this)->find(field);
}

// eventFilter receives the input, not the outer widget, so fields are found here by input pointer.
RecordForm::Field *RecordForm::fieldOf(QObject *input)
{
    for (Field &f : m_fields)
        if (f.input == input)
            return &f;
    return nullptr;
}

void RecordForm::setValue(const QString &field, const QVariant &value)
{
    Field *f = find(field);
    // Unknown names and widgets already destroyed, whose QPointer is null, are ignored.
    if (!f || !f->widget)
        return;
    switch (f->kind) {
    case Kind::Display:
        // The raw value is kept so value() returns it as given, not the text shown.
        f->kept = value;
        static_cast<QLineEdit *>(f->widget.data())->setText(value.toString());
        break;
    case Kind::Text:
        static_cast<QLineEdit *>(f->widget.data())->setText(value.toString());
        break;
    case Kind::Integer:
        // A null value shows blank; anything else goes through toLongLong(), so a value that does
        // not convert shows as 0.
        static_cast<QLineEdit *>(f->widget.data())->setText(value.isNull() ? QString()
                                                                           : QString::number(value.toLongLong()));
        break;
    case Kind::Date:
        static_cast<DateField *>(f->widget.data())->setDate(value);
        break;
    case Kind::Choice: {
        auto *combo = static_cast<QComboBox *>(f->widget.data());
        // With codes {"A","B"}, the value " B " trims to "B" and selects item 1. The value "C"
        // gives -1, so the combo shows no item.
        const int at = value.isNull() ? -1 : int(f->codes.indexOf(value.toString().trimmed()));
        combo->setCurrentIndex(at);
        // Only an unmatched code is kept; for "C", kept holds "C" until the user picks an item,
        // and value() returns it meanwhile.
        f->kept = at < 0 ? value : QVariant();
        break;
    }
    }
}

void RecordForm::load(const RowSet &set)
{
    // A closed set or one with no current row (position -1) blanks every field by passing null
    // values.
    const bool hasRow = set.isOpen() && set.position() >= 0;
    for (const Field &f : m_fields)
        setValue(f.name, hasRow ? set.value(f.name) : QVariant());
}

QString RecordForm::text(const QString &field) const
{
    const Field *f = find(field);
    if (!f || !f->widget)
        return QString();
    switch (f->kind) {
    case Kind::Date:
        return static_cast<DateField *>(f->widget.data())->text();
    case Kind::Choice:
        return static_cast<QComboBox *>(f->widget.data())->currentText();
    default:
        return static_cast<QLineEdit *>(f->widget.data())->text();
    }
}

QVariant RecordForm::value(const QString &field) const
{
    const Field *f = find(field);
    if (!f)
        return QVariant();
    if (f->kind == Kind::Display)
        return f->kept;
    if (f->kind == Kind::Choice) {
        const int at = static_cast<QComboBox *>(f->widget.data())->currentIndex();
        // With no item chosen, the kept unmatched code, or null, is returned, so saving does not
        // lose a stored code that no item shows.
        return at >= 0 ? QVariant(f->codes.value(at)) : f->kept;
    }
    // Text, Integer and Date fields return their raw typed text; conversion to number or date
    // happens only in store().
    return text(field);
}

void RecordForm::focus(const QString &field)
{
    Field *f = find(field);
    if (f && f->input)
        f->input->setFocus(Qt::OtherFocusReason);
}

bool RecordForm::fail(Field &f, const QString &message)
{
    // Always returns false, so callers can write "return fail(...)".
    m_dialogs.message(TypedValues::errorCaption(), message, UserDialogs::Icon::Error);
    if (f.input)
        f.input->setFocus(Qt::OtherFocusReason);
    return false;
}

bool RecordForm::store(RowSet &set)
{
    // First pass converts and checks every field, second pass writes; a typing error therefore
    // leaves the row set untouched.
    QList<QPair<QString, QVariant>> values;
    for (Field &f : m_fields) {
        QVariant v;
        switch (f.kind) {
        case Kind::Text: {
            const QString t = text(f.name);
            // With maxLength 40, 41 characters are refused with a message, never cut; maxLength 0
            // means no limit.
            if (f.maxLength > 0 && t.size() > f.maxLength)
                return fail(f, TypedValues::tooLong(f.label, f.maxLength));
            v = t;
            break;
        }
        case Kind::Integer: {
            const QString t = text(f.name);
            // Blank or whitespace-only text leaves v null, so the column is set to null rather
            // than refused.
            if (!t.trimmed().isEmpty()) {
                const std::optional<int> n = TypedValues::integer(t);
                if (!n)
                    return fail(f, TypedValues::notANumber(f.label));
                v = *n;
            }
            break;
        }
        case Kind::Date: {
            bool ok = false;
            // Whatever TypedValues::date makes of the text, blank included, is accepted as long as
            // its ok flag is set.
            v = TypedValues::date(text(f.name), &ok);
            if (!ok)
                return fail(f, TypedValues::notADate(f.label));
            break;
        }
        case Kind::Choice:
        case Kind::Display:
            v = value(f.name);
            break;
        }
        values.append({f.name, v});
    }
    for (const auto &[name, v] : values) {
        // Columns the set does not have are skipped. On the first refused write, the fields
        // already written stay written and the refusal's text is shown on that field.
        if (set.fieldIndex(name) >= 0 && !set.setValue(name, v)) {
            Field *f = find(name);
            return fail(*f, set.lastError());
        }
    }
    return true;
}

void RecordForm::setKeyLeaveCheck(const QString &field, std::function<bool()> check)
{
    if (Field *f = find(field))
        f->keyLeaveCheck = std::move(check);
}

void RecordForm::setLeaveAction(const QString &field, std::function<void()> action)
{
    if (Field *f = find(field))
        f->leaveAction = std::move(action);
}

void RecordForm::moveFocus(const Field *from, int step)
{
    // The order is rebuilt on every move from m_fields' add order and leaves out Display fields
    // and fields without an input.
    QList<const Field *> order;
    for (const Field &f : m_fields)
        if (f.kind != Kind::Display && f.input)
            order.append(&f);
    const int at = int(order.indexOf(from));
    if (at < 0)
        return;
    for (int i = 1; i < order.size(); ++i) {
        // Adding size*i keeps the index non-negative: with 4 fields, at=0 and step=-1, i=1 gives
        // (0-1+4)%4=3, the last field, and i=2 gives 6%4=2.
        const Field *next = order.at((at + step * i + order.size() * i) % order.size());
        QWidget *w = next->input;
        // Disabled, hidden or unfocusable fields are passed over; if none qualifies, the focus
        // stays where it was.
        if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool RecordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool forward = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
        if (!forward && key != Qt::Key_Up)
            return false;
        Field *f = fieldOf(watched);
        if (!f || f->kind == Kind::Display)
            return false;
        // A check returning false swallows the key and keeps the focus in the field.
        if (f->keyLeaveCheck && !f->keyLeaveCheck())
            return true;
        moveFocus(f, forward ? 1 : -1);
        // Returning true consumes the key, so Enter and the arrows never reach the line edit or
        // combo.
        return true;
    }
    if (event->type() == QEvent::FocusOut && m_active && !m_leaving) {
        // Focus that goes to a message box or a pop-up comes back: the field
        // is not left.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        Field *f = fieldOf(watched);
        if (f && f->leaveAction) {
            // The flag makes any focus loss caused inside the action, such as by a message box or
            // a focus() call, skip the leave actions until it returns.
            m_leaving = true;
            f->leaveAction();
            m_leaving = false;
        }
    }
    return false;
}
