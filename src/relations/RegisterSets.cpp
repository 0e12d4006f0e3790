/*
 * Builds the row sets of the register tables and keeps the shared ones for the program's life. The
 * agent, manager and orderer sets all come from registerSet. Each selects one row by :CODIGO,
 * writes to its own table keyed by CODIGO, and starts new rows at CODIGO 0. Manager and orderer
 * share one joined statement that differs only in table and alias; their joined columns are
 * display-only, so they are never written back. RegisterSetStore builds each set on the first
 * request, attaches the host's error handlers, and keeps it on the heap so returned references
 * stay valid while the store lives.
 */
#include "relations/RegisterSets.h"

#include "data/HostDatabase.h"

namespace RegisterSets {

namespace {

// UNIDADE holds the unit's host code, so the unit's name is found by CODLO
// (the unit's SAGRES code CODAUDESP would name another unit, or none).
QString assignmentStatement(const QString &table, const QString &alias)
{
    // The alias fills %1 in every column and the table fills %2, so the manager set reads "FROM
    // TCEPI_GESTOR G". The INNER JOIN drops rows whose agent is missing. The LEFT JOIN keeps rows
    // without a matching unit, with NOME_UNIDADE null.
    const QString a = alias;
    return QStringLiteral("SELECT\n"
                          "    %1.CODIGO,\n"
                          "    %1.CODIGO_AG, A.CPF, A.NOME,\n"
                          "    %1.UNIDADE, T.NOME AS \"NOME_UNIDADE\",\n"
                          "    %1.DTINI,\n"
                          "    %1.DTFIM\n"
                          "FROM %2 %1\n"
                          "INNER JOIN TCEPI_AGENTEPOLITICO A ON A.CODIGO = %1.CODIGO_AG\n"
                          "LEFT JOIN  TABUNIDADE T ON T.CODLO = %1.UNIDADE\n"
                          "WHERE %1.CODIGO =:CODIGO")
        .arg(a, table);
}

RowSet registerSet(const QSqlDatabase &db, const QString &statement, const QString &table,
                   const QStringList &displayOnly)
{
    RowSet set(db);
    set.setStatement(statement);
    // The parameter starts as a null int, so it has its type before the first key is bound.
    set.setParameter(QStringLiteral("CODIGO"), QVariant(QMetaType::fromType<int>()));
    set.setUpdateTable(table);
    set.setKeyFields({QStringLiteral("CODIGO")});
    set.setRequiredFields({QStringLiteral("CODIGO")});
    set.setDisplayOnlyFields(displayOnly);
    // RegisterEditor::beginInsert opens the set on key 0, which fits this default for appended
    // rows.
    set.setDefaultValue(QStringLiteral("CODIGO"), 0);
    return set;
}

} // namespace

QString agenteStatement()
{
    // All agent columns come from the updated table, so no field is display-only.
    return QStringLiteral("SELECT * FROM TCEPI_AGENTEPOLITICO AG\nWHERE CODIGO =:CODIGO");
}

QString gestorStatement() { return assignmentStatement(QStringLiteral("TCEPI_GESTOR"), QStringLiteral("G")); }
QString ordenadorStatement() { return assignmentStatement(QStringLiteral("TCEPI_ORDENADOR"), QStringLiteral("O")); }

RowSet makeAgenteSet(const QSqlDatabase &db)
{
    return registerSet(db, agenteStatement(), QStringLiteral("TCEPI_AGENTEPOLITICO"), {});
}

RowSet makeGestorSet(const QSqlDatabase &db)
{
    return registerSet(db, gestorStatement(), QStringLiteral("TCEPI_GESTOR"),
                       {QStringLiteral("CPF"), QStringLiteral("NOME"), QStringLiteral("NOME_UNIDADE")});
}

RowSet makeOrdenadorSet(const QSqlDatabase &db)
{
    return registerSet(db, ordenadorStatement(), QStringLiteral("TCEPI_ORDENADOR"),
                       {QStringLiteral("CPF"), QStringLiteral("NOME"), QStringLiteral("NOME_UNIDADE")});
}

// Unlike the register sets, this set gets no parameter, no required fields and no error handlers.
RowSet makeAuxSet(const QSqlDatabase &db, const QString &statement, const QString &updateTable,
                  const QStringList &keyFields)
{
    RowSet set(db);
    set.setStatement(statement);
    set.setUpdateTable(updateTable);
    set.setKeyFields(keyFields);
    return set;
}

RowSet makeEntitySet(const QSqlDatabase &db)
{
    RowSet set(db);
    // Ordered by EMPRESA, so RevenueRelations::entityItems lists the entities in code order.
    set.setStatement(QStringLiteral("select * from tabempresa order by empresa ascending"));
    set.setUpdateTable(QStringLiteral("TABEMPRESA"));
    set.setKeyFields({QStringLiteral("EMPRESA")});
    return set;
}

void reportErrorsTo(RowSet &set, HostDatabase &db)
{
    // The handlers keep a reference to db, so the HostDatabase must outlive the set.
    set.setPostErrorHandler([&db](const QString &m) { db.handleDatabaseError(m); });
    set.setApplyErrorHandler([&db](const QString &m) { db.handleDatabaseError(m); });
}

} // namespace RegisterSets

RegisterSetStore::RegisterSetStore(HostDatabase &db) : m_db(db) {}

namespace {

RowSet &madeOnce(std::unique_ptr<RowSet> &set, HostDatabase &db, RowSet (*make)(const QSqlDatabase &))
{
    // Only the first call builds and wires the set; later calls return the same object.
    if (!set) {
        set = std::make_unique<RowSet>(make(db.connection()));
        RegisterSets::reportErrorsTo(*set, db);
    }
    return *set;
}

} // namespace

RowSet &RegisterSetStore::agents()
{
    return madeOnce(m_agents, m_db, &RegisterSets::makeAgenteSet);
}

RowSet &RegisterSetStore::managers()
{
    return madeOnce(m_managers, m_db, &RegisterSets::makeGestorSet);
}

RowSet &RegisterSetStore::ordainers()
{
    return madeOnce(m_ordainers, m_db, &RegisterSets::makeOrdenadorSet);
}
