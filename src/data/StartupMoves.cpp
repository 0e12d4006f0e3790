#include "data/StartupMoves.h"

#include <QStringList>

#include "data/Tdm.h"

namespace {

bool execOrReport(Tdm &dm, const QString &statement)
{
    QString error;
    if (dm.qrAux(statement, &error))
        return true;
    dm.TRATA_ERRO_BANCO(error);
    return false;
}

// Moves BALCO_TCE into COD_TCE when no row of table has a COD_TCE yet; once
// one is filled, the move never runs again.
bool moveBalcoTce(Tdm &dm, const QString &table)
{
    auto count = dm.qrAtualiza(QStringLiteral("SELECT COUNT(*) AS TOT FROM ") + table +
                               QStringLiteral(" WHERE COALESCE(COD_TCE, '') <> ''"));
    if (!count->lastError().isEmpty()) {
        dm.TRATA_ERRO_BANCO(count->lastError());
        return false;
    }
    const int total = count->next() ? count->value(0).toInt() : 0;
    count.reset();
    if (total != 0)
        return true;
    return execOrReport(dm, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET COD_TCE = BALCO_TCE")) &&
           execOrReport(dm, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET BALCO_TCE = NULL"));
}

} // namespace

bool runStartupStatements(Tdm &dm)
{
    return execOrReport(dm, QStringLiteral("UPDATE TCEPI_ORDENADOR SET UNIDADE = NULL WHERE UNIDADE = ''")) &&
           moveBalcoTce(dm, QStringLiteral("DESDIS")) && moveBalcoTce(dm, QStringLiteral("RECDIS"));
}
