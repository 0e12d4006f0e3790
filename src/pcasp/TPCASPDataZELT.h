#pragma once

#include "pcasp/IPCASP.h"

class Tdm;

// The engine's data access over the main data module: each statement opens
// the PCASP connection, copies its rows out and closes the connection again,
// also when the statement fails.
class TPCASPDataZELT : public IPCASPDataAccess {
public:
    explicit TPCASPDataZELT(Tdm &dm) : m_dm(dm) {}

    // Throws PcaspFailure when the statement fails; when the database cannot
    // be reached the data module has already shown its message and told the
    // program to end, and the failure carries an empty message.
    DataPacket ExecutaConsulta(const QString &statement) override;

private:
    Tdm &m_dm;
};
