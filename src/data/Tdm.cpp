/*
 * Holds the program's connection to the host database and, on demand, a second one to the PCASP
 * database. create() checks for the driver and reads the year and client library from the INI. It
 * then probes the database on a throwaway connection and opens the named connection. Next it reads
 * the CADCLI row into m_cliente and prepares the module tables. Any failure on this path goes
 * through fatal(), which shows an error and ends the program. Row sets are built lazily on the
 * same connection and cached until the destructor releases them, before it closes that connection.
 */
#include "data/Tdm.h"

#include <QSqlError>
#include <QSqlField>

#include "config/IniFile.h"
#include "config/PathResolver.h"
#include "config/ZeltIniFaults.h"
#include "data/Connections.h"
#include "data/DatabaseFailure.h"
#include "data/FirebirdTransactions.h"
#include "data/ServerWatch.h"
#include "data/UserDialogs.h"
#include "pcasp/TPCASP.h"
#include "pcasp/TPCASPDataZELT.h"

namespace TdmMessages {

QString caption()
{
    return QStringLiteral("Erro na Base de Dados");
}

QString driverMissing()
{
    // The message's lines are separated by carriage returns.
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado "
                          "(dbxfb.dlll) !!! ")
           + cr + cr + QStringLiteral("SOLUÇÃO:") + cr
           + QStringLiteral("Faça atualização do sistema utilizando o atualizador automático e marque a opção ")
           + QLatin1Char('"') + QStringLiteral("Biblioteca para Conexão Nova") + QLatin1Char('"')
           + QStringLiteral(" .") + cr + cr + QStringLiteral("O Sistema será finalizado.");
}

} // namespace TdmMessages

namespace {

QString hostIniValue(const HostEnvironment &env, const QString &key, const QString &def = QString())
{
    return IniFile::read(zeltIniPath(env), QStringLiteral("ZELT"), key, def);
}

// Copies a row out of a query with the values fixed, so it outlives the query.
QSqlRecord detachedRecord(const Sql::Query &q)
{
    QSqlRecord rec = q.record();
    // The record keeps the query's field layout, but each value is taken from value(), so padded
    // CHAR text is cut and a null becomes an empty QVariant.
    for (int i = 0; i < rec.count(); ++i)
        rec.setValue(i, q.value(i));
    return rec;
}

// The start-up message for dbFile in the folder of the resolver code ("B" or
// "TB") that did not open, shownName naming it in the headline (empty for the
// host database), then the INI and the path it was looked for at. No error
// at all means its folder could not be resolved, which reads as a missing
// file; a missing file is explained from the INI's side.
QString openFailure(const HostEnvironment &env, const QString &code, const QString &dbFile, const QString &shownName,
                    const QSqlError &error)
{
    // TESTA_BASE leaves error untouched when the server folder does not resolve, so a NoError
    // error marks that case.
    const bool unresolved = error.type() == QSqlError::NoError;
    const QString text = unresolved ? QString() : DatabaseFailure::engineText(error);
    const DatabaseFailure::Cause cause = unresolved ? DatabaseFailure::Cause::Missing : DatabaseFailure::classify(text);
    const PathResult folder = RETORNA_CAMINHO(env, code);
    DatabaseFailure::Location where;
    where.iniPath = zeltIniPath(env);
    where.databasePath = folder.ok() ? folder.path + dbFile : QString();
    if (cause == DatabaseFailure::Cause::Missing) {
        const ZeltIniFault fault = explainMissingDatabase(env, code, where.databasePath);
        where.key = fault.key;
        where.cause = !folder.ok() ? folder.error : !fault.cause.isEmpty() ? fault.cause : text;
    }
    return DatabaseFailure::openFailureMessage(cause, shownName, text, where);
}

} // namespace

bool TESTA_BASE(const HostEnvironment &env, const DbSettings &settings, const QString &dbFile, const QString &code,
                QSqlError *error)
{
    QString serverCode = code;
    // Only the first D, in either case, becomes B: "D" tests the folder of "B" and "TD" tests the
    // folder of "TB".
    const qsizetype d = serverCode.indexOf(QLatin1Char('D'), 0, Qt::CaseInsensitive);
    if (d >= 0)
        serverCode.replace(d, 1, QLatin1Char('B'));
    const PathResult folder = RETORNA_CAMINHO(env, serverCode);
    if (!folder.ok())
        return false;
    // The probe uses its own connection name, so the program's connection is made only after the
    // database has opened once.
    Connections::Scoped test(QStringLiteral("testa_base"), folder.path + dbFile, settings);
    if (!test.isOpen() && error)
        *error = test.sqlError();
    return test.isOpen();
}

Tdm::Tdm(const HostEnvironment &env, UserDialogs &dialogs, const DbSettings &settings)
    : m_env(env), m_dialogs(dialogs), m_settings(settings), m_connectionName(Connections::uniqueName(QStringLiteral("Conexao")))
{
}

Tdm::~Tdm()
{
    // The row sets were built on the connection, so they are released before it closes. The PCASP
    // connection is closed before the host one.
    m_agente.reset();
    m_gestor.reset();
    m_ordenador.reset();
    m_aux.reset();
    m_entidade.reset();
    m_concilia.reset();
    m_fornecedor.reset();
    closePcasp();
    Connections::close(m_connectionName);
}

void Tdm::fatal(const QString &text)
{
    m_dialogs.message(TdmMessages::caption(), text, UserDialogs::Icon::Error);
    // Callers still return false right after fatal(), so nothing depends on endProgram stopping
    // the call.
    m_dialogs.endProgram(1);
}

bool Tdm::create()
{
    // One Qt driver serves both connections, so its absence is reported before
    // the first one rather than as a missing database.
    if (!Connections::driverAvailable()) {
        fatal(TdmMessages::driverMissing());
        return false;
    }

    // The INI year is only provisional: reopenCliente() replaces m_exercicio with CADCLI's MEXER
    // once the row is read.
    const QString ano = hostIniValue(m_env, QStringLiteral("ano"));
    m_clientLibrary = hostIniValue(m_env, QStringLiteral("DLL"));
    if (m_clientLibrary.isEmpty())
        m_clientLibrary = QStringLiteral("gds32.DLL");
    m_exercicio = ano;

    const QString dbFile = QStringLiteral("ZELT") + ano + QStringLiteral(".FDB");
    QSqlError failure;
    // The failure message names folder B, the folder that code "D" was tested in.
    if (!TESTA_BASE(m_env, m_settings, dbFile, QStringLiteral("D"), &failure)) {
        fatal(openFailure(m_env, QStringLiteral("B"), dbFile, QString(), failure));
        return false;
    }
    const PathResult folder = RETORNA_CAMINHO(m_env, QStringLiteral("B"));
    if (!folder.ok()) {
        fatal(folder.error);
        return false;
    }
    m_hostPath = folder.path + dbFile;
    QString error;
    // failure now holds this open's error, so the message explains the second failure rather than
    // the probe's.
    if (!Connections::open(m_connectionName, m_hostPath, m_settings, &error, &failure).isValid()) {
        fatal(openFailure(m_env, QStringLiteral("B"), dbFile, QString(), failure));
        return false;
    }
    if (!reopenCliente()) {
        // A host database without its client row is not one the program can serve.
        Sql::Query q(Conexao());
        // The table is read again to tell an empty CADCLI (Cause::Other) from a read error, which
        // is classified from the engine's text.
        const bool read = q.exec(QStringLiteral("SELECT * FROM CADCLI"));
        const QString text = read ? QStringLiteral("A tabela CADCLI não tem o registro do cliente.") : q.lastError();
        fatal(DatabaseFailure::openFailureMessage(read ? DatabaseFailure::Cause::Other
                                                       : DatabaseFailure::classify(text),
                                                  QString(), text, {zeltIniPath(m_env), m_hostPath, {}, {}}));
        return false;
    }
    prepareModuleTables();
    return true;
}

void Tdm::prepareModuleTables()
{
    // A wrong SAGRES_LOCK_TIMEOUT is told by the export that needs it; the
    // step waits its default meanwhile.
    std::chrono::milliseconds limit(30000);
    QString ignored;
    ServerWatch::waitLimitSetting(&limit, &ignored);
    m_moduleTables = ModuleSchema::prepare(Conexao(), Firebird::wholeSecondsFor(limit.count()));
    // The windows that do not export still serve: the export is refused later
    // with the same cause.
    if (!m_moduleTables.ok)
        m_dialogs.message(TdmMessages::caption(), m_moduleTables.error, UserDialogs::Icon::Warning);
}

QSqlDatabase Tdm::Conexao() const
{
    // Passing false returns the named connection as it is, without trying to open it.
    return QSqlDatabase::database(m_connectionName, false);
}

bool Tdm::reopenCliente()
{
    Sql::Query q(Conexao());
    // On failure m_cliente and m_exercicio keep their earlier values.
    if (!q.exec(QStringLiteral("SELECT * FROM CADCLI")) || !q.next())
        return false;
    m_cliente = detachedRecord(q);
    // Once the row is read the year is MEXER, empty or not: an empty one must
    // reach the export's year check, not hide behind the INI's Ano.
    m_exercicio = m_cliente.value(QStringLiteral("MEXER")).toString().trimmed();
    return true;
}

QVariant Tdm::cliente(const QString &field) const
{
    return m_cliente.value(field);
}

bool Tdm::qrAux(const QString &statement, QString *error)
{
    Sql::Query q(Conexao());
    if (q.exec(statement))
        return true;
    // The text comes from Sql::Query::lastError, so it may be the watch's refusal instead of an
    // engine error.
    if (error)
        *error = q.lastError();
    return false;
}

std::unique_ptr<Sql::Query> Tdm::qrAtualiza(const QString &statement)
{
    auto q = std::make_unique<Sql::Query>(Conexao());
    // The result of exec is not checked here. The caller reads lastError() and then fetches
    // through the returned query, which stays alive as long as it holds it.
    q->exec(statement);
    return q;
}

LockCheck Tdm::lockCheck() const
{
    // The lambda keeps its own copy of the environment, so the check does not read this object's
    // members.
    const HostEnvironment env = m_env;
    return hostLockCheck(
        [env]() -> QString {
            const PathResult folder = RETORNA_CAMINHO(env, QStringLiteral("B"));
            // An unresolved folder gives an empty path.
            if (!folder.ok())
                return QString();
            return folder.path + QStringLiteral("ZELT") + hostIniValue(env, QStringLiteral("Ano"))
                   + QStringLiteral(".FDB");
        },
        m_settings);
}

bool Tdm::TRATA_ERRO_BANCO(const QString &message)
{
    return ::TRATA_ERRO_BANCO(message, m_dialogs, lockCheck());
}

void Tdm::wireRegisterSet(RowSet &set)
{
    // Both post and apply failures are shown through TRATA_ERRO_BANCO; its result is not used.
    set.setPostErrorHandler([this](const QString &m) { TRATA_ERRO_BANCO(m); });
    set.setApplyErrorHandler([this](const QString &m) { TRATA_ERRO_BANCO(m); });
}

RowSet &Tdm::cdsAGENTE()
{
    // Built on first use; each later call returns the same set.
    if (!m_agente) {
        m_agente = std::make_unique<RowSet>(RegisterSets::makeAgenteSet(Conexao()));
        wireRegisterSet(*m_agente);
    }
    return *m_agente;
}

RowSet &Tdm::cdsGESTOR()
{
    if (!m_gestor) {
        m_gestor = std::make_unique<RowSet>(RegisterSets::makeGestorSet(Conexao()));
        wireRegisterSet(*m_gestor);
    }
    return *m_gestor;
}

RowSet &Tdm::cdsORDENADOR()
{
    if (!m_ordenador) {
        m_ordenador = std::make_unique<RowSet>(RegisterSets::makeOrdenadorSet(Conexao()));
        wireRegisterSet(*m_ordenador);
    }
    return *m_ordenador;
}

RowSet &Tdm::cdsAUX()
{
    if (!m_aux) {
        m_aux = std::make_unique<RowSet>(RegisterSets::makeAuxSet(Conexao()));
        // Only apply errors are translated for the generic set.
        m_aux->setApplyErrorHandler([this](const QString &m) { TRATA_ERRO_BANCO(m); });
    }
    return *m_aux;
}

RowSet &Tdm::CdsEntidade()
{
    if (!m_entidade) {
        m_entidade = std::make_unique<RowSet>(Conexao());
        m_entidade->setStatement(QStringLiteral("select * from tabempresa order by empresa ascending"));
        m_entidade->setUpdateTable(QStringLiteral("TABEMPRESA"));
        m_entidade->setKeyFields({QStringLiteral("EMPRESA")});
    }
    return *m_entidade;
}

RowSet &Tdm::cdsCONCILIA()
{
    if (!m_concilia) {
        m_concilia = std::make_unique<RowSet>(Conexao());
        m_concilia->setStatement(QStringLiteral("SELECT * FROM SAGRES_CONCILIA"));
        m_concilia->setUpdateTable(QStringLiteral("SAGRES_CONCILIA"));
        m_concilia->setKeyFields({QStringLiteral("ID")});
    }
    return *m_concilia;
}

RowSet &Tdm::cdsFORNECEDOR()
{
    if (!m_fornecedor) {
        m_fornecedor = std::make_unique<RowSet>(Conexao());
        m_fornecedor->setStatement(QStringLiteral("SELECT * FROM SAGRES_FORNECEDOR"));
        m_fornecedor->setUpdateTable(QStringLiteral("SAGRES_FORNECEDOR"));
        m_fornecedor->setKeyFields({QStringLiteral("CPFCNPJ")});
    }
    return *m_fornecedor;
}

QString Tdm::pcaspDatabasePath() const
{
    const PathResult folder = RETORNA_CAMINHO(m_env, QStringLiteral("TB"));
    // Empty when the TB folder does not resolve.
    return folder.ok() ? folder.path + QStringLiteral("TCE_PCASP.FDB") : QString();
}

bool Tdm::openPcasp(QString *connectionName)
{
    if (!Connections::driverAvailable()) {
        fatal(TdmMessages::driverMissing());
        return false;
    }
    const QString pcaspFile = QStringLiteral("TCE_PCASP.FDB");
    QSqlError failure;
    // Code "TD" is probed in the TB folder, as TESTA_BASE turns its D into B.
    if (!TESTA_BASE(m_env, m_settings, pcaspFile, QStringLiteral("TD"), &failure)) {
        fatal(openFailure(m_env, QStringLiteral("TB"), pcaspFile, pcaspFile, failure));
        return false;
    }
    // An earlier PCASP connection is closed first, and each open takes a fresh unique name.
    closePcasp();
    m_pcaspConnectionName = Connections::uniqueName(QStringLiteral("ConexaoPCASP"));
    QString error;
    if (!Connections::open(m_pcaspConnectionName, pcaspDatabasePath(), m_settings, &error, &failure).isValid()) {
        // The name is cleared so that closePcasp() does not close a connection that never opened.
        m_pcaspConnectionName.clear();
        fatal(openFailure(m_env, QStringLiteral("TB"), pcaspFile, pcaspFile, failure));
        return false;
    }
    if (connectionName)
        *connectionName = m_pcaspConnectionName;
    return true;
}

void Tdm::closePcasp()
{
    if (!m_pcaspConnectionName.isEmpty())
        Connections::close(m_pcaspConnectionName);
    m_pcaspConnectionName.clear();
}

std::shared_ptr<IPCASP> Tdm::PCASP_OBJ()
{
    // Only a successful build is cached; after a failure the next call tries again.
    if (m_pcasp)
        return m_pcasp;
    try {
        m_pcasp = TPCASP::Create(cliente(QStringLiteral("EST")).toString().trimmed(), exercicio(),
                                 std::make_shared<TPCASPDataZELT>(*this));
    } catch (const PcaspFailure &f) {
        // An unreachable database has been reported by openPcasp already.
        if (!f.message.isEmpty()) {
            const DatabaseFailure::Cause cause = DatabaseFailure::classify(f.message);
            // A lost or unreachable server gets the connection-lost message; any other failure
            // shows the engine's text as it is.
            const bool lost =
                cause == DatabaseFailure::Cause::ConnectionLost || cause == DatabaseFailure::Cause::Unreachable;
            fatal(lost ? DatabaseFailure::connectionLostMessage(f.message) : f.message);
        }
        return nullptr;
    }
    return m_pcasp;
}
