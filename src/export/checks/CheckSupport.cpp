/*
 * Helpers shared by the consistency checks: how a check ends the run or asks to stop, how its
 * report becomes findings of the run, and how values become report text. Each way out records the
 * check's message in the run's summary before the dialog appears. showReport adds one pendência
 * per report block and per row before it shows the report.
 */
#include "export/checks/CheckSupport.h"
#include "export/ReportHeadings.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include "court/ValueForms.h"

namespace Checks {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

CheckOutcome endRun(RunContext &run, const QString &caption, const QString &text, UserDialogs::Icon icon)
{
    // simplified() folds the dialog text's CR line breaks and runs of blanks into single spaces
    // for the one-line summary.
    run.addCheckSummary(Severity::Blocking, text.simplified());
    run.dialogs().message(caption, text, icon);
    return CheckOutcome::EndRun;
}

CheckOutcome askToStop(RunContext &run, const QString &caption, const QString &text, UserDialogs::Icon icon,
                       UserDialogs::Answer stopAnswer)
{
    // The answer that continues is the opposite of the stopping one, and it is handed to the
    // dialog with the question.
    const UserDialogs::Answer goOn =
        stopAnswer == UserDialogs::Answer::Yes ? UserDialogs::Answer::No : UserDialogs::Answer::Yes;
    // The question is recorded as an error whatever the user then answers.
    run.addCheckSummary(Severity::Error, text.simplified());
    return run.dialogs().ask(caption, text, icon, goOn) == stopAnswer ? CheckOutcome::EndRun : CheckOutcome::Continue;
}

Report checkReport(RunContext &run, const QString &name, const QString &title)
{
    return reportWithHeading(run.dm(), name, title);
}

void showReport(RunContext &run, const Report &report, const BlockRecord &record)
{
    const auto add = [&](const QString &value, const QString &detail, const QString &fix, const HostRecord &host) {
        Pendencia p;
        p.severity = Severity::Error;
        p.record = host;
        p.value = value.simplified();
        p.message = (report.title + QStringLiteral(": ") + detail).simplified();
        p.fix = fix.simplified();
        run.addPendencia(p);
    };
    for (const ReportBlock &b : report.blocks) {
        QStringList detail, fix;
        // A block's "Solução:" line is its fix; the others say what is wrong.
        for (const auto &[label, text] : b.lines) {
            // Any label that begins with "Solução", such as "Solução:", counts as a fix line.
            if (label.startsWith(QStringLiteral("Solução")))
                fix << text;
            else
                detail << label + QLatin1Char(' ') + text;
        }
        // Several lines of one kind are joined with "; ". Without a record callback, the finding
        // names no host record.
        add(b.bandLeftValue + QLatin1Char(' ') + b.bandRightValue, detail.join(QStringLiteral("; ")),
            fix.join(QStringLiteral("; ")), record ? record(b) : HostRecord());
    }
    const auto rows = [&](const QStringList &columns, const QList<QStringList> &list) {
        for (const QStringList &row : list) {
            QStringList detail;
            for (qsizetype i = 0; i < row.size(); ++i)
                detail << columns.value(i) + QStringLiteral(": ") + row.at(i);
            add(row.join(QLatin1Char(' ')), detail.join(QStringLiteral("; ")), QString(), HostRecord());
        }
    };
    rows(report.columns, report.rows);
    for (const ReportSection &s : report.sections)
        rows(s.columns, s.rows);
    // Findings are recorded before the report is shown.
    run.dialogs().showReport(report);
}

QString text(const QVariant &value)
{
    return value.toString().trimmed();
}

QString dateText(const QVariant &value)
{
    QDate d = value.toDate();
    // A value holding a timestamp gives no QDate directly, so its date part is tried next; when
    // neither is valid the text is empty.
    if (!d.isValid())
        d = value.toDateTime().date();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString moneyText(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || text(value).isEmpty())
        return QString();
    // Decimal text from end to end: a double cannot hold every amount.
    bool ok = false;
    QString t = decimalForm(value, 2, &ok);
    // Text that decimalForm cannot read is shown trimmed, as it came.
    if (!ok)
        return text(value);
    const qsizetype start = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Dots go every three digits left of the comma and stop before a leading minus: "-1234567,89"
    // gets dots at 5 and then 2, giving "-1.234.567,89". Without a comma the loop does nothing.
    for (qsizetype at = t.indexOf(QLatin1Char(',')) - 3; at > start; at -= 3)
        t.insert(at, QLatin1Char('.'));
    return t;
}

QString entityText(const QVariant &code, const QVariant &name)
{
    const QString n = text(name);
    return n.isEmpty() ? text(code) : text(code) + QStringLiteral(" - ") + n;
}

QList<QList<QSqlRecord>> groupsBy(const QList<QSqlRecord> &rows, const std::function<QString(const QSqlRecord &)> &key)
{
    QList<QList<QSqlRecord>> groups;
    QString last;
    for (const QSqlRecord &r : rows) {
        const QString k = key(r);
        // The empty check makes the first row open a group even when its key equals the initial
        // empty last. Equal keys that are not adjacent form separate groups, and an empty input
        // gives no groups.
        if (groups.isEmpty() || k != last)
            groups.append(QList<QSqlRecord>());
        groups.last().append(r);
        last = k;
    }
    return groups;
}

} // namespace Checks
