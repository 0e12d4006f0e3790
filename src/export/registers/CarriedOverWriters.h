#pragma once

#include <QString>

#include "export/registers/CommitmentRules.h"

class RunContext;
struct RunState;

// RestosApagar: in January, every payable carried over from earlier years
// that is open at the opening of the exercise, once, with its kind (1
// processed, 3 unprocessed personnel-type of 2013 onwards, 2 any other
// unprocessed). Log sequences 17 and 18, "RESTOS INSCRITOS".
bool RestosInscritos(RunContext &run, LookupPlan plan = LookupPlan::Set);
// RetencaoRP: per carried-over payable, the taxes withheld on its payments
// in the month.
bool RetencaoRestos(RunContext &run, LookupPlan plan = LookupPlan::Set);

// The selection of the payables open at the opening of the exercise.
QString carriedOverSelection(const RunState &s);
// The same payables unordered, to be joined in another statement.
QString carriedOverPayables(const RunState &s);
