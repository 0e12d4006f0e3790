#pragma once

#include <QDate>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

class QCalendarWidget;
class QToolButton;

// A date typed as dd/mm/yyyy over a mask, that may be left empty. Its text may
// name a date that does not exist: date() is then null.
class MaskedDateEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit MaskedDateEdit(QWidget *parent = nullptr);

    // Nothing typed.
    bool isBlank() const;
    // The date typed; null when blank or not a real date.
    QDate date() const;
    // A null or invalid date empties the field.
    void setDate(const QDate &date);
    // No wider than a date needs.
    void fitToDate();

protected:
    // Focus puts the caret on the mask's first empty position, and so does a
    // click past it: a caret beyond it would take no key at all.
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void toFirstBlank(bool onlyFromBeyond);
};

// A date field with an empty state: a MaskedDateEdit, or the calendar its
// button opens. Its text may name a date that does not exist; whoever stores
// it checks (TypedValues::date). The browse/edit switch
// treats it as a date field, tag 99 included.
class DateField : public QWidget {
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);

    MaskedDateEdit *editor() const { return m_edit; }
    QToolButton *calendarButton() const { return m_button; }

    // The text as typed ("" when empty).
    QString text() const;
    void setText(const QString &text);
    // A null or invalid value empties the field.
    void setDate(const QVariant &date);
    void clear();

    // The calendar, open on the typed date (today when there is none).
    void openCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

Q_SIGNALS:
    void datePicked(const QDate &date);

private:
    MaskedDateEdit *m_edit;
    QToolButton *m_button;
    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};
