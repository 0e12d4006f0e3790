#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>

#include "base/UserDialogs.h"
#include "export/RunContext.h"
#include "base/Report.h"

// What the consistency checks share: their message forms, the reports'
// headings and the way their values are shown.
namespace Checks {

inline const QString CR = QStringLiteral("\r");
// The caption of a question box whose caption the host leaves to the toolkit.
inline const QString Confirmacao = QStringLiteral("Confirmação");
inline const QString Interrompido = QStringLiteral("Lançamento interrompido!!!");

// text between double quotes, as the messages name menus.
QString quoted(const QString &text);

// Shows the message and ends the run.
CheckOutcome endRun(RunContext &run, const QString &caption, const QString &text, UserDialogs::Icon icon);
// Asks a question whose answer stopAnswer ends the run.
CheckOutcome askToStop(RunContext &run, const QString &caption, const QString &text, UserDialogs::Icon icon,
                       UserDialogs::Answer stopAnswer);

// A report with the client heading, shown through the dialogs.
Report checkReport(RunContext &run, const QString &name, const QString &title);
// The host record a report's block is about; empty when it names none.
using BlockRecord = std::function<HostRecord(const ReportBlock &block)>;
// Shows a check's report; each of its blocks and rows is one of the check's
// findings, under the report's title.
void showReport(RunContext &run, const Report &report, const BlockRecord &record = {});

// Values as the reports show them.
QString text(const QVariant &value);
QString dateText(const QVariant &value);                        // dd/mm/yyyy
QString moneyText(const QVariant &value);                       // 1.234,56
QString entityText(const QVariant &code, const QVariant &name); // "1 - NAME"

// Consecutive runs of rows sharing the key, in the rows' order.
QList<QList<QSqlRecord>> groupsBy(const QList<QSqlRecord> &rows, const std::function<QString(const QSqlRecord &)> &key);

} // namespace Checks
