#include "data/HostDatabase.h"

#include <QSqlError>
#include <QSqlField>

#include "config/IniFile.h"
#include "config/PathResolver.h"
#include "config/ZeltIniFaults.h"
#include "data/Connections.h"
#include "data/DatabaseFailure.h"
#include "data/FirebirdTransactions.h"
#include "data/ServerWatch.h"
#include "base/UserDialogs.h"

namespace HostDatabaseMessages {

QString caption()
{
    return QStringLiteral("Erro na Base de Dados");
}

QString driverMissing()
{
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado "
                          "(dbxfb.dlll) !!! ")
           + cr + cr + QStringLiteral("SOLUÇÃO:") + cr
           + QStringLiteral("Faça atualização do sistema utilizando o atualizador automático e marque a opção ")
           + QLatin1Char('"') + QStringLiteral("Biblioteca para Conexão Nova") + QLatin1Char('"')
           + QStringLiteral(" .") + cr + cr + QStringLiteral("O Sistema será finalizado.");
}

} // namespace HostDatabaseMessages

namespace {

QString hostIniValue(const HostEnvironment &env, const QString &key, const QString &def = QString())
{
    return IniFile::read(zeltIniPath(env), QStringLiteral("ZELT"), key, def);
}

// Copies a row out of a query with the values fixed, so it outlives the query.
QSqlRecord detachedRecord(const Sql::Query &q)
{
    QSqlRecord rec = q.record();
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
    const bool unresolved = error.type() == QSqlError::NoError;
    const QString text = unresolved ? QString() : DatabaseFailure::engineText(error);
    const DatabaseFailure::Cause cause = unresolved ? DatabaseFailure::Cause::Missing : DatabaseFailure::classify(text);
    const PathResult folder = resolvePath(env, code);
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

bool testDatabaseConnection(const HostEnvironment &env, const DbSettings &settings, const QString &dbFile, const QString &code,
                            QSqlError *error)
{
    QString serverCode = code;
    const qsizetype d = serverCode.indexOf(QLatin1Char('D'), 0, Qt::CaseInsensitive);
    if (d >= 0)
        serverCode.replace(d, 1, QLatin1Char('B'));
    const PathResult folder = resolvePath(env, serverCode);
    if (!folder.ok())
        return false;
    Connections::Scoped test(QStringLiteral("testa_base"), folder.path + dbFile, settings);
    if (!test.isOpen() && error)
        *error = test.sqlError();
    return test.isOpen();
}

HostDatabase::HostDatabase(const HostEnvironment &env, UserDialogs &dialogs, const DbSettings &settings)
    : m_env(env), m_dialogs(dialogs), m_settings(settings), m_connectionName(Connections::uniqueName(QStringLiteral("Conexao")))
{
}

HostDatabase::~HostDatabase()
{
    closePcasp();
    Connections::close(m_connectionName);
}

void HostDatabase::fatal(const QString &text)
{
    m_dialogs.message(HostDatabaseMessages::caption(), text, UserDialogs::Icon::Error);
    m_dialogs.endProgram(1);
}

bool HostDatabase::create()
{
    // One Qt driver serves both connections, so its absence is reported before
    // the first one rather than as a missing database.
    if (!Connections::driverAvailable()) {
        fatal(HostDatabaseMessages::driverMissing());
        return false;
    }

    const QString ano = hostIniValue(m_env, QStringLiteral("ano"));
    m_clientLibrary = hostIniValue(m_env, QStringLiteral("DLL"));
    if (m_clientLibrary.isEmpty())
        m_clientLibrary = QStringLiteral("gds32.DLL");
    m_exercicio = ano;

    const QString dbFile = QStringLiteral("ZELT") + ano + QStringLiteral(".FDB");
    QSqlError failure;
    if (!testDatabaseConnection(m_env, m_settings, dbFile, QStringLiteral("D"), &failure)) {
        fatal(openFailure(m_env, QStringLiteral("B"), dbFile, QString(), failure));
        return false;
    }
    const PathResult folder = resolvePath(m_env, QStringLiteral("B"));
    if (!folder.ok()) {
        fatal(folder.error);
        return false;
    }
    m_hostPath = folder.path + dbFile;
    QString error;
    if (!Connections::open(m_connectionName, m_hostPath, m_settings, &error, &failure).isValid()) {
        fatal(openFailure(m_env, QStringLiteral("B"), dbFile, QString(), failure));
        return false;
    }
    if (!reopenCliente()) {
        // A host database without its client row is not one the program can serve.
        Sql::Query q(connection());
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

void HostDatabase::prepareModuleTables()
{
    // A wrong SAGRES_LOCK_TIMEOUT is told by the export that needs it; the
    // step waits its default meanwhile.
    std::chrono::milliseconds limit(30000);
    QString ignored;
    ServerWatch::waitLimitSetting(&limit, &ignored);
    m_moduleTables = ModuleSchema::prepare(connection(), Firebird::wholeSecondsFor(limit.count()));
    // The windows that do not export still serve: the export is refused later
    // with the same cause.
    if (!m_moduleTables.ok)
        m_dialogs.message(HostDatabaseMessages::caption(), m_moduleTables.error, UserDialogs::Icon::Warning);
}

QSqlDatabase HostDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool HostDatabase::reopenCliente()
{
    Sql::Query q(connection());
    if (!q.exec(QStringLiteral("SELECT * FROM CADCLI")) || !q.next())
        return false;
    m_cliente = detachedRecord(q);
    // Once the row is read the year is MEXER, empty or not: an empty one must
    // reach the export's year check, not hide behind the INI's Ano.
    m_exercicio = m_cliente.value(QStringLiteral("MEXER")).toString().trimmed();
    return true;
}

QVariant HostDatabase::cliente(const QString &field) const
{
    return m_cliente.value(field);
}

bool HostDatabase::runCommand(const QString &statement, QString *error)
{
    Sql::Query q(connection());
    if (q.exec(statement))
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

std::unique_ptr<Sql::Query> HostDatabase::runQuery(const QString &statement)
{
    auto q = std::make_unique<Sql::Query>(connection());
    q->exec(statement);
    return q;
}

LockCheck HostDatabase::lockCheck() const
{
    const HostEnvironment env = m_env;
    return hostLockCheck(
        [env]() -> QString {
            const PathResult folder = resolvePath(env, QStringLiteral("B"));
            if (!folder.ok())
                return QString();
            return folder.path + QStringLiteral("ZELT") + hostIniValue(env, QStringLiteral("Ano"))
                   + QStringLiteral(".FDB");
        },
        m_settings);
}

bool HostDatabase::handleDatabaseError(const QString &message)
{
    return ::handleDatabaseError(message, m_dialogs, lockCheck());
}

QString HostDatabase::pcaspDatabasePath() const
{
    const PathResult folder = resolvePath(m_env, QStringLiteral("TB"));
    return folder.ok() ? folder.path + QStringLiteral("TCE_PCASP.FDB") : QString();
}

bool HostDatabase::openPcasp(QString *connectionName)
{
    if (!Connections::driverAvailable()) {
        fatal(HostDatabaseMessages::driverMissing());
        return false;
    }
    const QString pcaspFile = QStringLiteral("TCE_PCASP.FDB");
    QSqlError failure;
    if (!testDatabaseConnection(m_env, m_settings, pcaspFile, QStringLiteral("TD"), &failure)) {
        fatal(openFailure(m_env, QStringLiteral("TB"), pcaspFile, pcaspFile, failure));
        return false;
    }
    closePcasp();
    m_pcaspConnectionName = Connections::uniqueName(QStringLiteral("ConexaoPCASP"));
    QString error;
    if (!Connections::open(m_pcaspConnectionName, pcaspDatabasePath(), m_settings, &error, &failure).isValid()) {
        m_pcaspConnectionName.clear();
        fatal(openFailure(m_env, QStringLiteral("TB"), pcaspFile, pcaspFile, failure));
        return false;
    }
    if (connectionName)
        *connectionName = m_pcaspConnectionName;
    return true;
}

void HostDatabase::closePcasp()
{
    if (!m_pcaspConnectionName.isEmpty())
        Connections::close(m_pcaspConnectionName);
    m_pcaspConnectionName.clear();
}
