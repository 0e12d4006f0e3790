/*
 * Builds the editable TABEMPRESA set, and saves its changes while the lock dates in cadcli are
 * cleared and then restored, inside one named transaction. save() posts the set and opens the
 * guard; saveInside() then reads the locks, sets them to NULL, applies the set's updates and
 * writes back each valid date. Any failure rolls back and reverts the set. The remaining functions
 * return the message texts of the entity window.
 */
#include "relations/EntityCodes.h"

#include "data/Sql.h"

namespace EntityCodes {

QString statement()
{
    return QStringLiteral("select * from TABEMPRESA");
}

RowSet makeSet(const QSqlDatabase &db)
{
    RowSet set(db);
    set.setStatement(statement());
    set.setUpdateTable(QStringLiteral("TABEMPRESA"));
    set.setKeyFields({QStringLiteral("EMPRESA")});
    set.setCheckChangedColumns(true);
    return set;
}

bool readLocks(const QSqlDatabase &db, LockDates *locks, QString *error)
{
    Sql::Query q(db);
    if (!q.exec(QStringLiteral("select trava, travadiario from cadcli "))) {
        *error = q.lastError();
        return false;
    }
    *locks = LockDates();
    // With no cadcli row, both dates stay invalid and the call still succeeds.
    if (q.next()) {
        locks->trava = q.value(0).toDate();
        locks->travadiario = q.value(1).toDate();
    }
    return true;
}

namespace {

bool run(const QSqlDatabase &db, const QString &statement, QString *error)
{
    Sql::Query q(db);
    if (q.exec(statement))
        return true;
    *error = q.lastError();
    return false;
}

// Everything between the start of the transaction and its commit.
bool saveInside(RowSet &set, QString *error)
{
    const QSqlDatabase db = set.database();
    // The locks are read and cleared before applyUpdates(), and restored afterwards only when they
    // held a date; a lock that was NULL stays NULL.
    LockDates locks;
    if (!readLocks(db, &locks, error)
        || !run(db, QStringLiteral("update cadcli set travadiario = Null, trava = Null"), error))
        return false;
    const int rejected = set.applyUpdates();
    if (rejected != 0) {
        *error = set.lastError();
        return false;
    }
    // Dates read from the database, pasted as the date literal.
    if (locks.travadiario.isValid()
        && !run(db, QStringLiteral("update cadcli set travadiario = ") + Sql::dateLiteral(locks.travadiario), error))
        return false;
    if (locks.trava.isValid()
        && !run(db, QStringLiteral("update cadcli set trava = ") + Sql::dateLiteral(locks.trava), error))
        return false;
    return true;
}

} // namespace

SaveOutcome save(RowSet &set)
{
    SaveOutcome out;
    if (!set.post()) {
        out.error = set.lastError();
        return out;
    }
    TransactionGuard guard(set.database(), QStringLiteral("SAGRES_ENTIDADE"));
    if (!guard.lastError().isEmpty()) {
        out.error = guard.lastError();
        return out;
    }
    // The error from saveInside() comes first; the guard's message is used only when the commit
    // itself failed.
    if (!saveInside(set, &out.error) || !guard.commit()) {
        if (out.error.isEmpty())
            out.error = guard.lastError();
        guard.rollback();
        set.revertApplied();
        return out;
    }
    // confirmApplied() is called only when this guard started the transaction.
    if (guard.ownsTransaction())
        set.confirmApplied();
    out.saved = true;
    return out;
}

QString unknownUnitMessage(const QString &typed)
{
    return QStringLiteral("Unidade Orçamentária ") + typed.trimmed()
           + QStringLiteral(" Não Encontrada na Lista de Unidades!\r\rEscolha a Unidade no Botão \"...\" da Célula. A "
                            "Célula Fica com o Valor Anterior.");
}

QString successMessage()
{
    return QStringLiteral("Informações Salvas com Sucesso!");
}

QString failureMessage(const QString &error)
{
    return QStringLiteral("Não Foi Possivel Salvar o Relacionamento:\r\n") + error;
}

} // namespace EntityCodes
