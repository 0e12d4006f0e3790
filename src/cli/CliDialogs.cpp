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
    return "mensagem";
}

// Message texts use carriage returns as line breaks.
QString forTerminal(const QString &text)
{
    QString t = text;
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
    std::fprintf(stderr, "[pergunta] %s\n%s\n-> %s\n", qPrintable(caption), qPrintable(forTerminal(text)),
                 m_answer == Answer::Yes ? "Sim" : "Não");
    return m_answer;
}

int CliDialogs::choose(const QString &caption, const QString &text, const QString &first, const QString &second)
{
    const int pick = m_answer == Answer::Yes ? 0 : 1;
    std::fprintf(stderr, "[pergunta] %s\n%s\n-> %s\n", qPrintable(caption), qPrintable(forTerminal(text)),
                 qPrintable(pick == 0 ? first : second));
    return pick;
}

void CliDialogs::showReport(const Report &report)
{
    ++m_reports;
    const QString base = report.name.isEmpty() ? QStringLiteral("Relatorio") : report.name;
    const QString path = QDir(m_reportFolder.isEmpty() ? QDir::currentPath() : m_reportFolder)
                             .filePath(QStringLiteral("%1%2-%3.pdf").arg(m_reportPrefix, base).arg(m_reports, 2, 10, QLatin1Char('0')));
    QString error;
    // Without a screen the file is the report: one that cannot be written is
    // a file error like any other and ends the run.
    if (!ReportRenderer::writePdf(report, path, &error))
        throw RunFailure{error};
    std::fprintf(stderr, "[relatório] %s: %s\n", qPrintable(report.title), qPrintable(path));
}

void CliDialogs::endProgram(int exitCode)
{
    std::fflush(stderr);
    throw CliExit{exitCode};
}
