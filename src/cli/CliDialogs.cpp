/*
 * Implements the UserDialogs calls for a run without a screen. Messages and questions are printed
 * to stderr under a bracketed tag, and questions are answered from the stored policy instead of
 * being read. Reports are written as numbered PDF files, and ending the program throws CliExit.
 * question goes through ask with Yes as the answer that goes on, so both kinds of question follow
 * one policy.
 */
#include "CliDialogs.h"

#include <QDir>

#include "export/ElementWriter.h"
#include "export/reports/ReportRenderer.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char *iconWord(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::Error:
        return "erro";
    case UserDialogs::Icon::Warning:
        return "aviso";
    case UserDialogs::Icon::Question:
        return "pergunta";
    case UserDialogs::Icon::Information:
        return "informação";
    case UserDialogs::Icon::None:
        break;
    }
    // Icon::None falls through to this generic word.
    return "mensagem";
}

// Message texts use carriage returns as line breaks.
QString forTerminal(const QString &text)
{
    QString t = text;
    // CRLF is replaced first so that it yields one line break rather than two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

void CliDialogs::message(const QString &caption, const QString &text, Icon icon)
{
    std::fprintf(stderr, "[%s] %s\n%s\n", iconWord(icon), qPrintable(caption), qPrintable(forTerminal(text)));
}

UserDialogs::Answer CliDialogs::question(const QString &caption, const QString &text)
{
    return ask(caption, text, Icon::Question, Answer::Yes);
}

UserDialogs::Answer CliDialogs::ask(const QString &caption, const QString &text, Icon, Answer goOn)
{
    // The stop answer is whichever of Yes and No is not goOn.
    const Answer stop = goOn == Answer::Yes ? Answer::No : Answer::Yes;
    const Answer answer = m_policy == Policy::Continue ? goOn : stop;
    std::fprintf(stderr, "[pergunta] %s\n%s\n-> %s\n", qPrintable(caption), qPrintable(forTerminal(text)),
                 answer == Answer::Yes ? "Sim" : "Não");
    return answer;
}

int CliDialogs::choose(const QString &caption, const QString &text, Icon, const QString &first,
                       const QString &second, int goOn)
{
    // Stop takes the first answer that is not the one going on.
    const int stop = goOn == 0 ? 1 : 0;
    const int pick = m_policy == Policy::Continue ? goOn : stop;
    // A goOn of Closed (-1) gives stop 0 and, under Continue, pick -1, which is printed as the
    // window being closed without a choice.
    QString shown = pick == 0 ? first : pick == 1 ? second : QStringLiteral("(janela fechada sem escolher)");
    // Ampersands mark accelerator keys in Qt button texts, so they are dropped from the printed
    // answer.
    shown.remove(QLatin1Char('&'));
    std::fprintf(stderr, "[pergunta] %s\n%s\n-> %s\n", qPrintable(caption), qPrintable(forTerminal(text)),
                 qPrintable(shown));
    return pick;
}

void CliDialogs::showReport(const Report &report)
{
    // The counter grows before the name is built, so the first report is numbered 01 and no number
    // repeats within the process, even across months.
    ++m_reports;
    const QString base = report.name.isEmpty() ? QStringLiteral("Relatorio") : report.name;
    // With prefix "03-" and name RelatorioErros, the third report becomes 03-RelatorioErros-03.pdf
    // in the report folder, or in the current folder when no folder was set.
    const QString path = QDir(m_reportFolder.isEmpty() ? QDir::currentPath() : m_reportFolder)
                             .filePath(QStringLiteral("%1%2-%3.pdf").arg(m_reportPrefix, base).arg(m_reports, 2, 10, QLatin1Char('0')));
    QString error;
    // Without a screen the file is the report: one that cannot be written is
    // a file error like any other and ends the run.
    if (!ReportRenderer::writePdf(report, path, &error))
        throw RunFailure{error};
    m_files << path;
    std::fprintf(stdout, "Relatório: %s: %s\n", qPrintable(report.title), qPrintable(path));
    std::fflush(stdout);
}

void CliDialogs::endProgram(int exitCode)
{
    std::fflush(stderr);
    // stderr is flushed first so that every message printed so far is out before the stack
    // unwinds.
    throw CliExit{exitCode};
}
