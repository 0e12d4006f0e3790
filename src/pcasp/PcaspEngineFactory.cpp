/*
 * Builds the state engine lazily on the first engine() call and caches it. A PcaspFailure during
 * creation is shown to the user, with connection problems reworded, and the program is told to
 * end. Exceptions of any other type propagate to the caller.
 */
#include "pcasp/PcaspEngineFactory.h"

#include "base/UserDialogs.h"
#include "data/DatabaseFailure.h"
#include "data/HostDatabase.h"
#include "pcasp/PcaspDatabaseAccess.h"
#include "pcasp/PcaspStateEngine.h"

PcaspEngineFactory::PcaspEngineFactory(HostDatabase &db) : m_db(db) {}

PcaspEngineFactory::~PcaspEngineFactory() = default;

std::shared_ptr<PcaspEngine> PcaspEngineFactory::engine()
{
    // Only a successful creation is cached. After a failure m_engine stays null, so a later call
    // tries again.
    if (m_engine)
        return m_engine;
    try {
        // The state code is the client's "EST" value with surrounding blanks trimmed.
        m_engine = PcaspStateEngine::Create(m_db.cliente(QStringLiteral("EST")).toString().trimmed(), m_db.exercicio(),
                                            std::make_shared<PcaspDatabaseAccess>(m_db));
    } catch (const PcaspFailure &f) {
        // An unreachable database has been reported by openPcasp already.
        if (!f.message.isEmpty()) {
            const DatabaseFailure::Cause cause = DatabaseFailure::classify(f.message);
            // Connection loss and an unreachable server both get the connection-lost wording;
            // every other cause shows the raw message.
            const bool lost =
                cause == DatabaseFailure::Cause::ConnectionLost || cause == DatabaseFailure::Cause::Unreachable;
            m_db.dialogs().message(HostDatabaseMessages::caption(),
                                   lost ? DatabaseFailure::connectionLostMessage(f.message) : f.message,
                                   UserDialogs::Icon::Error);
            m_db.dialogs().endProgram(1);
        }
        return nullptr;
    }
    return m_engine;
}
