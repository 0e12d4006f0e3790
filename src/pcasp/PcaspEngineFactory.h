#pragma once

#include <memory>

class HostDatabase;
class PcaspEngine;

// The PCASP engine of the client's state (EST) and exercise year, made at its
// first use and kept for as long as its holder lives. Whoever needs the
// engine (the run, a bench) holds one of these; the data module does not.
// Host: PCASP_OBJ of the data module
class PcaspEngineFactory {
public:
    explicit PcaspEngineFactory(HostDatabase &db);
    ~PcaspEngineFactory();
    PcaspEngineFactory(const PcaspEngineFactory &) = delete;
    PcaspEngineFactory &operator=(const PcaspEngineFactory &) = delete;

    // Null when it cannot be made: the message has been shown and the
    // program told to end.
    std::shared_ptr<PcaspEngine> engine();

private:
    HostDatabase &m_db;
    std::shared_ptr<PcaspEngine> m_engine;
};
