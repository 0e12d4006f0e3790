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
    // A question that decides whether the export run goes on, shown with its
    // own caption and icon. goOn is the answer that lets the run go on: a
    // front end without a person answers by its policy, never by reading the
    // text (some questions ask "stop?", others "go on?").
    virtual Answer ask(const QString &caption, const QString &text, Icon icon, Answer goOn)
    {
        (void)icon;
        (void)goOn;
        return question(caption, text);
    }
    // Dialog with the caller's own two button texts; returns 0 for the first
    // button, 1 for the second, Closed when the window was closed without
    // either. goOn is the result that lets the export run go on.
    static constexpr int Closed = -1;
    virtual int choose(const QString &caption, const QString &text, Icon icon, const QString &firstButton,
                       const QString &secondButton, int goOn) = 0;
    // Lets pending window events run (a stop button, repaints).
    virtual void processEvents() {}
    // The wait window around work that holds the screen (a save of many rows,
    // a repair on the server); shown and hidden in pairs, by Busy below.
    virtual void busy(bool shown) { (void)shown; }
    class Busy {
    public:
        explicit Busy(UserDialogs &dialogs) : m_dialogs(dialogs) { m_dialogs.busy(true); }
        ~Busy() { m_dialogs.busy(false); }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        UserDialogs &m_dialogs;
    };
    // Shows a report: a preview in the window, a PDF file without a screen.
    virtual void showReport(const Report &report) = 0;
    // The program must end now (a missing database, a deadlock). Front ends
    // close what they hold and leave; the call does not return in the GUI.
    virtual void endProgram(int exitCode) = 0;
};
