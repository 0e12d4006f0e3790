#pragma once

#include "base/Report.h"

class ErrorLog;
class HostDatabase;

// A report whose heading shows the client row and the exercise.
Report reportWithHeading(const HostDatabase &dm, const QString &name, const QString &title);

// The error report of "Imprimir Erros": one block per log row, ordered by
// SEQ then ID, with the full solution text.
Report errorReport(const ErrorLog &log, const HostDatabase &dm);
