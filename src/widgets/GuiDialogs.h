#pragma once

#include <QPointer>
#include <QWidget>

#include "base/UserDialogs.h"

// Message boxes of the GUI. Texts written with "\r" line breaks show as lines.
class GuiDialogs : public UserDialogs {
public:
    explicit GuiDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &caption, const QString &text, Icon icon) override;
    Answer question(const QString &caption, const QString &text) override;
    Answer ask(const QString &caption, const QString &text, Icon icon, Answer goOn) override;
    int choose(const QString &caption, const QString &text, Icon icon, const QString &firstButton,
               const QString &secondButton, int goOn) override;
    void processEvents() override;
    // "Aguarde..." over the parent while the work runs; a message shown
    // meanwhile hides it, so nothing covers the box.
    void busy(bool shown) override;
    // A maximized print preview at 100 %, from which the report prints or is
    // saved to a file.
    void showReport(const Report &report) override;
    // Closes every database connection and ends the process; does not return.
    [[noreturn]] void endProgram(int exitCode) override;

    static QString displayText(const QString &text);

private:
    class BoxShown;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_wait;
    int m_busyDepth = 0;
};
