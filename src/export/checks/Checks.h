#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

#include "export/RunContext.h"

// The consistency checks C1 to C20, in their run order.
QList<ConsistencyCheck> consistencyChecks();

namespace Checks {

// Registers, units and the court's tables.
CheckOutcome tablesVersion(RunContext &run);          // C1
CheckOutcome unitsJanuary(RunContext &run);           // C2
CheckOutcome cpfContador(RunContext &run);            // C3
CheckOutcome cpfGestor(RunContext &run);              // C4
CheckOutcome payablesOfMissingUnits(RunContext &run); // C5
CheckOutcome unitsEveryMonth(RunContext &run);        // C6
CheckOutcome registersPresent(RunContext &run);       // C7
CheckOutcome courtTables(RunContext &run);            // C8
CheckOutcome categoriesWithoutCode(RunContext &run);  // C9
CheckOutcome entitiesRelated(RunContext &run);        // C16

// Payments, journal, payables, bank accounts and budget cards.
CheckOutcome paymentsWithoutCommitment(RunContext &run);     // C10
CheckOutcome ordersWithoutApportionment(RunContext &run);    // C11
// C11's rows: the month's orders (ORDPG, ORDPGSEQ, EMPRESA) with no
// apportionment, or once per apportionment row without an ID; by order number.
QList<QSqlRecord> ordersWithoutApportionmentRows(RunContext &run);
CheckOutcome apportionmentAgainstPayments(RunContext &run);  // C12
CheckOutcome ordersWithSeveralCheques(RunContext &run);      // C13
CheckOutcome journalUpToDate(RunContext &run);               // C14
CheckOutcome payablesOfTheExercise(RunContext &run);         // C15
CheckOutcome bankSagresFields(RunContext &run);              // C17
CheckOutcome entriesWithoutSequence(RunContext &run);        // C18
CheckOutcome accountsWithoutClassification(RunContext &run); // C19
CheckOutcome cardsAgainstBudget(RunContext &run);            // C20

// The unit-duplication test of C2 and C6: true when it found and reported
// conflicts (message and reports already shown).
bool unitDuplicationTest(RunContext &run);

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
