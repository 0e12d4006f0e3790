/*
 * Tests DateField, a date editor that can be empty, made of a masked editor and a button that
 * opens a calendar popup. The first test covers empty text, day/month/year formatting, clearing
 * with a null value, keeping an impossible date as typed, and the calendar's starting date. It
 * also checks that a click in the calendar fills the text, emits datePicked and hides the popup.
 * The second test checks that, however focus arrives and however much is already typed, typing the
 * remaining digits gives the full date.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

#include "widgets/DateField.h"

TEST(DateField, EmptyStateTypedTextAndCalendar)
{
    DateField field;
    field.show();
    EXPECT_EQ(field.text(), "");
    // Shown as dd/MM/yyyy with leading zeros.
    field.setDate(QDate(2014, 3, 5));
    EXPECT_EQ(field.text(), "05/03/2014");
    // A null QVariant holding the QDate type clears the field back to empty.
    field.setDate(QVariant(QMetaType::fromType<QDate>()));
    EXPECT_EQ(field.text(), "");
    // A date that does not exist stays as typed, for whoever stores it to refuse.
    field.setText("31/02/2014");
    EXPECT_EQ(field.text(), "31/02/2014");

    field.calendarButton()->click();
    ASSERT_TRUE(field.calendar());
    EXPECT_TRUE(field.calendar()->isVisible());
    // The text holds an impossible date at this point, so the calendar starts on today.
    EXPECT_EQ(field.calendar()->selectedDate(), QDate::currentDate());
    QDate picked;
    QObject::connect(&field, &DateField::datePicked, [&](const QDate &d) { picked = d; });
    Q_EMIT field.calendar()->clicked(QDate(2014, 12, 31));
    EXPECT_EQ(field.text(), "31/12/2014");
    EXPECT_EQ(picked, QDate(2014, 12, 31));
    EXPECT_FALSE(field.calendar()->isVisible());
    field.calendarButton()->click();
    // Reopening starts on the date now in the field.
    EXPECT_EQ(field.calendar()->selectedDate(), QDate(2014, 12, 31));
    // The editor is the focus proxy, so giving the field focus puts typing into the editor.
    EXPECT_EQ(field.focusProxy(), field.editor());
}

// However the caret arrives in an empty or half-typed date, the digits typed
// next are taken: it goes to the mask's first empty position.
TEST(DateField, TypedDigitsAreTakenHoweverTheFieldIsEntered)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *field = new DateField(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(field);
    window.show();
    // The window must be active for focus and key events to reach the editor.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    MaskedDateEdit *edit = field->editor();

    const QList<std::pair<const char *, std::function<void()>>> arrivals = {
        {"focus given by the window", [&] { edit->setFocus(Qt::OtherFocusReason); }},
        {"click right of the mask",
         [&] { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2)); }},
        {"Tab from the field before", [&] {
             before->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(before, Qt::Key_Tab);
         }},
    };
    const struct {
        QString start, typed;
    } cases[] = {{"", "05032014"}, {"05", "032014"}, {"05/03", "2014"}};
    for (const auto &[how, arrive] : arrivals) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(how) + " into \"" + c.start.toStdString() + "\"");
            // Moving focus away first makes each arrival a real entry into the editor.
            before->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            edit->setText(c.start);
            arrive();
            QApplication::processEvents();
            EXPECT_TRUE(edit->hasFocus());
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(field->text(), "05/03/2014");
        }
    }
}
