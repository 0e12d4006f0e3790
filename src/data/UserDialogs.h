#pragma once

#include <QString>
#include <QStringList>

struct Report;

// How core speaks to the person at the screen. Core never opens a window: the
// GUI, the CLI and the tests each install their own implementation.
class UserDialogs {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Answer { Yes, No };

    virtual ~UserDialogs() = default;

    virtual void message(const QString &caption, const QString &text, Icon icon) = 0;
    virtual Answer question(const QString &caption, const QString &text) = 0;
    // Two-button dialog with the caller's own button texts; returns 0 for the
    // first button, 1 for the second.
    virtual int choose(const QString &caption, const QString &text,
                       const QString &firstButton, const QString &secondButton) = 0;
    // Lets pending window events run (a stop button, repaints).
    virtual void processEvents() {}
    // Shows a report: a preview in the window, a PDF file without a screen.
    virtual void showReport(const Report &report) = 0;
    // The program must end now (a missing database, a deadlock). Front ends
    // close what they hold and leave; the call does not return in the GUI.
    virtual void endProgram(int exitCode) = 0;
};
