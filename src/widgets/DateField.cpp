/*
 * Provides a masked dd/MM/yyyy line edit and a date field that pairs it with a calendar pop-up.
 * MaskedDateEdit treats text with no digits as empty, parses dates with the shared Format, and
 * moves the caret to the mask's first empty position on focus or click. DateField passes text and
 * dates on to its editor and makes the editor its focus proxy. It builds the calendar pop-up on
 * first use; a click on a day writes the date, closes the pop-up, gives focus back and emits
 * datePicked.
 */
#include "widgets/DateField.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by parsing, display and the calendar, so typed and picked dates have one form.
const QString Format = QStringLiteral("dd/MM/yyyy");

} // namespace

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    // Each 9 takes a digit, and ';_' shows an unfilled position as an underscore, which
    // toFirstBlank looks for.
    setInputMask(QStringLiteral("99/99/9999;_"));
}

// The slashes from the mask are always there, so only digits decide whether anything was typed.
bool MaskedDateEdit::isBlank() const
{
    for (const QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

QDate MaskedDateEdit::date() const
{
    if (isBlank())
        return QDate();
    // A typed day 31 in February parses to an invalid QDate, which is returned as it is.
    return QDate::fromString(text(), Format);
}

void MaskedDateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(Format) : QString());
}

void MaskedDateEdit::toFirstBlank(bool onlyFromBeyond)
{
    // displayText is used because it shows the underscores of unfilled positions.
    const int blank = int(displayText().indexOf(QLatin1Char('_')));
    // The caret stays put when the field is full, when text is selected, or, after a click, when
    // it is already at or before the first blank.
    if (blank < 0 || hasSelectedText() || (onlyFromBeyond && cursorPosition() <= blank))
        return;
    setCursorPosition(blank);
}

void MaskedDateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    toFirstBlank(false);
}

void MaskedDateEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // A click on a digit already typed is there to correct it.
    toFirstBlank(true);
}

void MaskedDateEdit::fitToDate()
{
    // The width of a sample date with one digit to spare, plus 16 pixels.
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
}

DateField::DateField(QWidget *parent) : QWidget(parent)
{
    m_edit = new MaskedDateEdit(this);
    m_edit->setObjectName(QStringLiteral("edData"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("btnCalendario"));
    m_button->setText(QStringLiteral("▾"));
    m_button->setToolTip(QStringLiteral("Calendário"));
    // Tab never stops on the button, so focus stays in the editor.
    m_button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the field goes to its editor.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &DateField::openCalendar);
}

QString DateField::text() const
{
    return m_edit->isBlank() ? QString() : m_edit->text();
}

void DateField::setText(const QString &text)
{
    m_edit->setText(text);
}

void DateField::setDate(const QVariant &date)
{
    m_edit->setDate(date.isNull() ? QDate() : date.toDate());
}

void DateField::clear()
{
    m_edit->clear();
}

void DateField::openCalendar()
{
    // The pop-up is built once, as a child of the field, and reused on every later opening.
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("pnlCalendario"));
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setGridVisible(true);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
            m_edit->setText(d.toString(Format));
            m_popup->hide();
            m_edit->setFocus(Qt::PopupFocusReason);
            Q_EMIT datePicked(d);
        });
    }
    // The text is parsed directly; a blank or impossible date opens the calendar on today.
    const QDate typed = QDate::fromString(m_edit->text(), Format);
    m_calendar->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
    m_popup->adjustSize();
    // Opens just below the field's left edge.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}
