#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

#include "export/ExportRun.h"

// The consistency checks C1 to C20, in their run order.
QList<ConsistencyCheck> consistencyChecks();

namespace Checks {

// Registers, units and the court's tables.
CheckOutcome tablesVersion(ExportRun &run);          // C1
CheckOutcome unitsJanuary(ExportRun &run);           // C2
CheckOutcome cpfContador(ExportRun &run);            // C3
CheckOutcome cpfGestor(ExportRun &run);              // C4
CheckOutcome payablesOfMissingUnits(ExportRun &run); // C5
CheckOutcome unitsEveryMonth(ExportRun &run);        // C6
CheckOutcome registersPresent(ExportRun &run);       // C7
CheckOutcome courtTables(ExportRun &run);            // C8
CheckOutcome categoriesWithoutCode(ExportRun &run);  // C9
CheckOutcome entitiesRelated(ExportRun &run);        // C16

// Payments, journal, payables, bank accounts and budget cards.
CheckOutcome paymentsWithoutCommitment(ExportRun &run);     // C10
CheckOutcome ordersWithoutApportionment(ExportRun &run);    // C11
// C11's rows: the month's orders (ORDPG, ORDPGSEQ, EMPRESA) with no
// apportionment, or once per apportionment row without an ID; by order number.
QList<QSqlRecord> ordersWithoutApportionmentRows(ExportRun &run);
CheckOutcome apportionmentAgainstPayments(ExportRun &run);  // C12
CheckOutcome ordersWithSeveralCheques(ExportRun &run);      // C13
CheckOutcome journalUpToDate(ExportRun &run);               // C14
CheckOutcome payablesOfTheExercise(ExportRun &run);         // C15
CheckOutcome bankSagresFields(ExportRun &run);              // C17
CheckOutcome entriesWithoutSequence(ExportRun &run);        // C18
CheckOutcome accountsWithoutClassification(ExportRun &run); // C19
CheckOutcome cardsAgainstBudget(ExportRun &run);            // C20

// The unit-duplication test of C2 and C6: true when it found and reported
// conflicts (message and reports already shown).
bool unitDuplicationTest(ExportRun &run);

// C17's split of an agency or account number: the digits before the first
// "-" (all of them without one) cut to width, and the first digit among the
// two characters after it ("0" without one).
struct SagresNumber {
    QString number;
    QString digit;
};
SagresNumber splitSagresNumber(const QString &text, int width);

// C14: the journal reaches the reference month when its last date is in
// that month or later (year and month compared).
bool journalReaches(const QVariant &lastDate, const QDate &monthEnd);

} // namespace Checks
