/*
 * Builds a message box with two caller-named buttons, and maps the UserDialogs icon kinds to the
 * style's standard message box icons. The constructor places an optional icon and the plain-text
 * message above a centred row of two fixed-width buttons. Each button stores its index in m_choice
 * and accepts the dialog. run resets m_choice before the modal loop, so any other way out leaves
 * UserDialogs::Closed.
 */
#include "widgets/ChoiceDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/GuiDialogs.h"

QIcon dialogIcon(UserDialogs::Icon icon)
{
    // The icons come from the application's current style.
    QStyle *style = QApplication::style();
    switch (icon) {
    case UserDialogs::Icon::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case UserDialogs::Icon::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case UserDialogs::Icon::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case UserDialogs::Icon::Question:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case UserDialogs::Icon::None:
        break;
    }
    // None returns a null icon, so the constructor adds no picture label.
    return QIcon();
}

ChoiceDialog::ChoiceDialog(const QString &caption, const QString &text, UserDialogs::Icon icon,
                           const QString &firstButton, const QString &secondButton, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    // Removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *top = new QHBoxLayout;
    const QIcon ic = dialogIcon(icon);
    if (!ic.isNull()) {
        auto *picture = new QLabel(this);
        // The picture is sized by the style's own message box icon metric.
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(ic.pixmap(size, size));
        picture->setAlignment(Qt::AlignTop);
        top->addWidget(picture);
    }
    // The message passes through GuiDialogs::displayText before it is shown.
    m_text = new QLabel(GuiDialogs::displayText(text), this);
    // Plain text, so any markup in the message is shown as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_text, 1);

    m_first = new QPushButton(firstButton, this);
    m_second = new QPushButton(secondButton, this);
    m_first->setObjectName(QStringLiteral("btnPrimeiro"));
    m_second->setObjectName(QStringLiteral("btnSegundo"));
    for (QPushButton *b : {m_first, m_second}) {
        b->setFixedWidth(ButtonWidth);
        // Neither button turns into the default when it takes focus.
        b->setAutoDefault(false);
    }
    connect(m_first, &QPushButton::clicked, this, [this] {
        m_choice = 0;
        accept();
    });
    connect(m_second, &QPushButton::clicked, this, [this] {
        m_choice = 1;
        accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_first);
    buttons->addWidget(m_second);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Fixes the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int ChoiceDialog::run()
{
    // Closing the window or Escape rejects the dialog with no button chosen.
    m_choice = UserDialogs::Closed;
    // exec's own result is not used; the answer is read from m_choice, which the button handlers
    // set before accepting.
    exec();
    return m_choice;
}
