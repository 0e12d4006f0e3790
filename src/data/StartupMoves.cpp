/*
 * Runs the start-up statements in a fixed order through the host module. execOrReport turns a
 * failed command into handleDatabaseError plus false, and the && chains stop at the first false,
 * so no later statement runs after a failure.
 */
#include "data/StartupMoves.h"

#include <QStringList>

#include "data/HostDatabase.h"

namespace {

bool execOrReport(HostDatabase &dm, const QString &statement)
{
    QString error;
    if (dm.runCommand(statement, &error))
        return true;
    dm.handleDatabaseError(error);
    return false;
}

// Moves BALCO_TCE into COD_TCE when no row of table has a COD_TCE yet; once
// one is filled, the move never runs again.
bool moveBalcoTce(HostDatabase &dm, const QString &table)
{
    auto count = dm.runQuery(QStringLiteral("SELECT COUNT(*) AS TOT FROM ") + table +
                             QStringLiteral(" WHERE COALESCE(COD_TCE, '') <> ''"));
    if (!count->lastError().isEmpty()) {
        dm.handleDatabaseError(count->lastError());
        return false;
    }
    // A count that returns no row reads as zero, so the move runs.
    const int total = count->next() ? count->value(0).toInt() : 0;
    // The count query is released before the updates run on the same module.
    count.reset();
    if (total != 0)
        return true;
    // COD_TCE is filled before BALCO_TCE is cleared. If the clearing fails, COD_TCE stays filled,
    // so the next start skips the move.
    return execOrReport(dm, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET COD_TCE = BALCO_TCE")) &&
           execOrReport(dm, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET BALCO_TCE = NULL"));
}

} // namespace

bool runStartupStatements(HostDatabase &dm)
{
    return execOrReport(dm, QStringLiteral("UPDATE TCEPI_ORDENADOR SET UNIDADE = NULL WHERE UNIDADE = ''")) &&
           moveBalcoTce(dm, QStringLiteral("DESDIS")) && moveBalcoTce(dm, QStringLiteral("RECDIS"));
}
