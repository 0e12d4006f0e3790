#pragma once

#include <QString>

#include "data/UserDialogs.h"

// Thrown by endProgram so that the stack unwinds and connections close.
struct CliExit {
    int code;
};

// Dialogs without a screen: messages go to stderr, questions take the answer
// given on the command line, reports become PDF files (a report that cannot
// be written throws RunFailure), and ending the program leaves with its code.
class CliDialogs : public UserDialogs {
public:
    explicit CliDialogs(Answer defaultAnswer = Answer::No) : m_answer(defaultAnswer) {}

    void setReportFolder(const QString &folder) { m_reportFolder = folder; }
    // Put before each report's file name, so runs of different months keep theirs.
    void setReportPrefix(const QString &prefix) { m_reportPrefix = prefix; }

    void message(const QString &caption, const QString &text, Icon icon) override;
    Answer question(const QString &caption, const QString &text) override;
    int choose(const QString &caption, const QString &text, const QString &first, const QString &second) override;
    void showReport(const Report &report) override;
    [[noreturn]] void endProgram(int exitCode) override;

private:
    Answer m_answer;
    QString m_reportFolder;
    QString m_reportPrefix;
    int m_reports = 0;
};
