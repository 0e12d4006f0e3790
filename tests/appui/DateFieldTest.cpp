/*
 * Exercises the date field on its own: how a set date, a null date and typed text show in its
 * editor, and how the calendar opened by its button writes a picked date back, signals it and
 * closes.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/DateField.h"

TEST(DateField, EmptyStateTypedTextAndCalendar)
{
    DateField field;
    field.show();
    EXPECT_EQ(field.text(), "");
    field.setDate(QDate(2014, 3, 5));
    EXPECT_EQ(field.text(), "05/03/2014");
    // A variant of type QDate with no value set holds an invalid date, and it empties the text.
    field.setDate(QVariant(QMetaType::fromType<QDate>()));
    EXPECT_EQ(field.text(), "");
    // A date that does not exist stays as typed, for whoever stores it to refuse.
    field.setText("31/02/2014");
    EXPECT_EQ(field.text(), "31/02/2014");

    field.calendarButton()->click();
    ASSERT_TRUE(field.calendar());
    EXPECT_TRUE(field.calendar()->isVisible());
    // With text that is no real date, the calendar opens on today's date.
    EXPECT_EQ(field.calendar()->selectedDate(), QDate::currentDate());
    QDate picked;
    QObject::connect(&field, &DateField::datePicked, [&](const QDate &d) { picked = d; });
    Q_EMIT field.calendar()->clicked(QDate(2014, 12, 31));
    EXPECT_EQ(field.text(), "31/12/2014");
    EXPECT_EQ(picked, QDate(2014, 12, 31));
    EXPECT_FALSE(field.calendar()->isVisible());
    field.calendarButton()->click();
    // Reopening starts from the date the last pick wrote into the text.
    EXPECT_EQ(field.calendar()->selectedDate(), QDate(2014, 12, 31));
    EXPECT_EQ(field.focusProxy(), field.editor());
}
