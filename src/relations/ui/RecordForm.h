#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class DateField;
class QComboBox;
class QLineEdit;
class QWidget;
class RowSet;
class UserDialogs;

// The fields of an editing window bound to the fields of a row set. The
// window's controls hold the values while the user types; load() shows a
// row, store() checks every typed value against its column and copies the
// values into the row being edited.
//
// Keys: in the fields, Enter and Down-arrow go to the next field and
// Up-arrow to the previous one (in the order the fields were added); Enter
// never reaches the field.
class RecordForm : public QObject {
    Q_OBJECT

public:
    explicit RecordForm(UserDialogs &dialogs, QObject *parent = nullptr);

    // Text of at most maxLength characters; longer text is refused, never cut.
    void addText(const QString &field, const QString &label, QLineEdit *edit, int maxLength);
    // A whole number (an INTEGER column).
    void addInteger(const QString &field, const QString &label, QLineEdit *edit);
    void addDate(const QString &field, const QString &label, DateField *date);
    // A drop-down whose items store codes[i]. A stored code that is not among
    // them shows no item and is kept unless the user chooses one.
    void addChoice(const QString &field, const QString &label, QComboBox *combo, const QStringList &codes);
    // A value shown but never typed (a name a lookup found): read-only, out
    // of the key order, set with setValue().
    void addDisplay(const QString &field, QLineEdit *edit);

    // The set's current row (its edit buffer while editing); blanks when
    // the set is closed or empty.
    void load(const RowSet &set);
    // Checks the typed fields in their order; the first that does not fit
    // gets a message naming it and the focus, and false is returned.
    // Otherwise every field is copied into the set's current row.
    bool store(RowSet &set);

    QString text(const QString &field) const;
    // A display field's value, or the typed text of another field.
    QVariant value(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);
    void focus(const QString &field);

    // Runs before a field is left with Enter, Down or Up; false keeps the focus.
    void setKeyLeaveCheck(const QString &field, std::function<bool()> check);
    // Runs when a field loses the focus to another control of its window
    // while the form is active (edit mode).
    void setLeaveAction(const QString &field, std::function<void()> action);
    void setActive(bool active) { m_active = active; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Text, Integer, Date, Choice, Display };
    struct Field {
        QString name;
        QString label;
        Kind kind = Kind::Text;
        QPointer<QWidget> widget; // what the field is: line edit, date field, drop-down
        QPointer<QWidget> input;  // what takes the focus and the keys
        int maxLength = 0;
        QStringList codes;
        QVariant kept; // a display value, or a stored code no item shows
        std::function<bool()> keyLeaveCheck;
        std::function<void()> leaveAction;
    };

    Field *add(const QString &field, const QString &label, Kind kind, QWidget *widget, QWidget *input);
    Field *find(const QString &field);
    const Field *find(const QString &field) const;
    Field *fieldOf(QObject *input);
    void moveFocus(const Field *from, int step);
    bool fail(Field &f, const QString &message);

    UserDialogs &m_dialogs;
    QList<Field> m_fields;
    bool m_active = false;
    bool m_leaving = false;
};
