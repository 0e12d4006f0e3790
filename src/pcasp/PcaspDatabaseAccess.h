#pragma once

#include "pcasp/PcaspEngine.h"

class HostDatabase;

// The engine's data access over the main data module: each statement opens
// the PCASP connection, copies its rows out and closes the connection again,
// also when the statement fails.
// Host class: TPCASPDataZELT
class PcaspDatabaseAccess : public PcaspDataAccess {
public:
    explicit PcaspDatabaseAccess(HostDatabase &dm) : m_dm(dm) {}

    // Throws PcaspFailure when the statement fails; when the database cannot
    // be reached the data module has already shown its message and told the
    // program to end, and the failure carries an empty message.
    DataPacket ExecutaConsulta(const QString &statement) override;

private:
    HostDatabase &m_dm;
};
