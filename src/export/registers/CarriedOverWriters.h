#pragma once

#include <QString>

#include "export/registers/CommitmentRules.h"

class ExportRun;
struct RunState;

// RestosApagar: in January, every payable carried over from earlier years
// that is open at the opening of the exercise, once, with its kind (1
// processed, 3 unprocessed personnel-type of 2013 onwards, 2 any other
// unprocessed). Log sequences 17 and 18, "RESTOS INSCRITOS".
void RestosInscritos(ExportRun &run, LookupPlan plan = LookupPlan::Set);
// RetencaoRP: per carried-over payable, the taxes withheld on its payments
// in the month.
void RetencaoRestos(ExportRun &run, LookupPlan plan = LookupPlan::Set);

// The selection of the payables open at the opening of the exercise.
QString carriedOverSelection(const RunState &s);
