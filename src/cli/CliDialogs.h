#pragma once

#include <QString>
#include <QStringList>

#include "base/UserDialogs.h"

// Thrown by endProgram so that the stack unwinds and connections close.
struct CliExit {
    int code;
};

// Dialogs without a screen: messages go to stderr, questions are answered by
// the policy given on the command line, reports become PDF files (a report
// that cannot be written throws RunFailure), and ending the program leaves
// with its code.
class CliDialogs : public UserDialogs {
public:
    // Continue gives every question of the run the answer that lets it go on,
    // Stop the answer that ends it.
    enum class Policy { Continue, Stop };
    explicit CliDialogs(Policy policy = Policy::Stop) : m_policy(policy) {}

    void setReportFolder(const QString &folder) { m_reportFolder = folder; }
    // Put before each report's file name, so runs of different months keep theirs.
    void setReportPrefix(const QString &prefix) { m_reportPrefix = prefix; }

    void message(const QString &caption, const QString &text, Icon icon) override;
    Answer question(const QString &caption, const QString &text) override;
    Answer ask(const QString &caption, const QString &text, Icon icon, Answer goOn) override;
    int choose(const QString &caption, const QString &text, Icon icon, const QString &first, const QString &second,
               int goOn) override;
    // The PDF files written so far.
    const QStringList &reportFiles() const { return m_files; }
    void showReport(const Report &report) override;
    [[noreturn]] void endProgram(int exitCode) override;

private:
    Policy m_policy;
    QStringList m_files;
    QString m_reportFolder;
    QString m_reportPrefix;
    int m_reports = 0;
};
