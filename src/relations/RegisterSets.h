#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

#include "data/RowSet.h"

class HostDatabase;

// The register row sets and their statements.
namespace RegisterSets {

QString agenteStatement();
QString gestorStatement();
QString ordenadorStatement();

// cdsAGENTE over TCEPI_AGENTEPOLITICO
RowSet makeAgenteSet(const QSqlDatabase &db);
// cdsGESTOR over TCEPI_GESTOR
RowSet makeGestorSet(const QSqlDatabase &db);
// cdsORDENADOR over TCEPI_ORDENADOR
RowSet makeOrdenadorSet(const QSqlDatabase &db);
// cdsAUX: statement, update table and key given by the caller
RowSet makeAuxSet(const QSqlDatabase &db, const QString &statement = QString(),
                  const QString &updateTable = QString(), const QStringList &keyFields = {});

// The accounting entities (TABEMPRESA) by code.
RowSet makeEntitySet(const QSqlDatabase &db);
// Reports a rejected post or apply of the set as the host does.
void reportErrorsTo(RowSet &set, HostDatabase &db);

} // namespace RegisterSets

// The register sets the windows share for the life of the program, made on
// first use over the host connection.
// Host: the data module's cdsAGENTE, cdsGESTOR and cdsORDENADOR
class RegisterSetStore {
public:
    explicit RegisterSetStore(HostDatabase &db);

    RowSet &agents();     // TCEPI_AGENTEPOLITICO
    RowSet &managers();   // TCEPI_GESTOR
    RowSet &ordainers();  // TCEPI_ORDENADOR

private:
    HostDatabase &m_db;
    std::unique_ptr<RowSet> m_agents, m_managers, m_ordainers;
};
