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
    run.addCheckSummary(Severity::Blocking, text.simplified());
    run.dialogs().message(caption, text, icon);
    return CheckOutcome::EndRun;
}

CheckOutcome askToStop(RunContext &run, const QString &caption, const QString &text, UserDialogs::Icon icon,
                       UserDialogs::Answer stopAnswer)
{
    const UserDialogs::Answer goOn =
        stopAnswer == UserDialogs::Answer::Yes ? UserDialogs::Answer::No : UserDialogs::Answer::Yes;
    run.addCheckSummary(Severity::Error, text.simplified());
    return run.dialogs().ask(caption, text, icon, goOn) == stopAnswer ? CheckOutcome::EndRun : CheckOutcome::Continue;
}

Report checkReport(RunContext &run, const QString &name, const QString &title)
{
    return reportWithHeading(run.dm(), name, title);
}

QString text(const QVariant &value)
{
    return value.toString().trimmed();
}

QString dateText(const QVariant &value)
{
    QDate d = value.toDate();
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
    if (!ok)
        return text(value);
    const qsizetype start = t.startsWith(QLatin1Char('-')) ? 1 : 0;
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
        if (groups.isEmpty() || k != last)
            groups.append(QList<QSqlRecord>());
        groups.last().append(r);
        last = k;
    }
    return groups;
}

} // namespace Checks
