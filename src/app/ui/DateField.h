#pragma once

#include <QDate>
#include <QVariant>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

// A date field with an empty state: dd/mm/yyyy typed over a mask, or picked
// from the calendar its button opens. Its text may name a date that does not
// exist; whoever stores it checks (TypedValues::date). The browse/edit switch
// treats it as a date field, tag 99 included.
class DateField : public QWidget {
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);

    QLineEdit *editor() const { return m_edit; }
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
    QLineEdit *m_edit;
    QToolButton *m_button;
    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};
