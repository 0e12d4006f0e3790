#pragma once

#include "base/Pendencia.h"
#include "validate/Validator.h"

class RunContext;

namespace validate {

// The SEQ of the error log under which the findings on written files go.
constexpr int ErrorLogSeq = 30;

// After the three files of a run are written (still in the run's staging
// folder): validates them, logs each finding and marks each file in the
// status list.
void checkWrittenFiles(RunContext &run);

// One finding as a row of the error log: TIPO, ID, ERRO, SOLUCAO.
struct LogRow {
    QString tipo, id, erro, solucao;
};
LogRow logRowOf(const Finding &finding);

// One finding as a pendência, its record keyed as the host keys it.
Pendencia pendenciaOf(const Finding &finding);

} // namespace validate
