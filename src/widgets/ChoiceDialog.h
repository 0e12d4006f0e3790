#pragma once

#include <QDialog>

#include "base/UserDialogs.h"

class QLabel;
class QPushButton;

// A box with the caller's own two buttons that can also be closed without
// either, which the payment checks read as a third answer.
class ChoiceDialog : public QDialog {
    Q_OBJECT

public:
    ChoiceDialog(const QString &caption, const QString &text, UserDialogs::Icon icon, const QString &firstButton,
                 const QString &secondButton, QWidget *parent = nullptr);

    // 0 first button, 1 second button, UserDialogs::Closed otherwise.
    int choice() const { return m_choice; }
    int run();

    QPushButton *firstButton() const { return m_first; }
    QPushButton *secondButton() const { return m_second; }
    QLabel *textLabel() const { return m_text; }

    static constexpr int ButtonWidth = 80;

private:
    int m_choice = UserDialogs::Closed;
    QPushButton *m_first;
    QPushButton *m_second;
    QLabel *m_text;
};

// The icon a message box shows for icon, empty for None.
QIcon dialogIcon(UserDialogs::Icon icon);
