#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>

#include <memory>

#include "config/HostEnvironment.h"
#include "data/DatabaseErrors.h"
#include "data/DbSettings.h"
#include "data/ModuleSchema.h"
#include "data/RowSet.h"
#include "data/Sql.h"

class UserDialogs;

// Opens and closes a test connection to dbFile in the folder of the resolver
// code made from code by turning its first "D" into "B"; false on any failure.
// *error gets the engine's answer; it stays empty (no error type) when the
// folder itself cannot be resolved.
// Host: TESTA_BASE
bool testDatabaseConnection(const HostEnvironment &env, const DbSettings &settings, const QString &dbFile,
                            const QString &code, QSqlError *error = nullptr);

// The main data module: owns the host connection, the per-query PCASP
// connection, the client row, the shared statements, and the translation of
// database errors. Created first, lives for the whole run.
// Host data module: Tdm
class HostDatabase {
public:
    HostDatabase(const HostEnvironment &env, UserDialogs &dialogs, const DbSettings &settings = DbSettings::fromEnvironment());
    ~HostDatabase();
    HostDatabase(const HostDatabase &) = delete;
    HostDatabase &operator=(const HostDatabase &) = delete;

    // Checks, connects to the host database and reads the client row, then
    // brings the module's own tables up to date (a failure there is shown, and ends only the
    // exports). False when the program must end: the message has been shown
    // and dialogs.endProgram() called.
    bool create();
    // What the start-up did to the module's tables.
    const ModuleSchema::Report &moduleTables() const { return m_moduleTables; }

    const HostEnvironment &environment() const { return m_env; }
    const DbSettings &settings() const { return m_settings; }
    UserDialogs &dialogs() const { return m_dialogs; }

    // Host: Conexao
    QSqlDatabase connection() const;
    QString hostDatabasePath() const { return m_hostPath; }
    // Value of the DLL key as read at start; Qt's driver binds the client
    // library itself, so this is only reported.
    QString clientLibrary() const { return m_clientLibrary; }

    // The single CADCLI row, read at creation; reopenCliente() reads it again.
    // Host: qrCliente
    const QSqlRecord &clientRow() const { return m_cliente; }
    QVariant cliente(const QString &field) const;
    bool reopenCliente();
    // Exercise year: MEXER of the client row (empty when MEXER is NULL or
    // empty), or Ano of the INI until the row is read.
    QString exercicio() const { return m_exercicio; }

    // A command without result. On failure *error holds the database message.
    // Host: qrAux
    bool runCommand(const QString &statement, QString *error = nullptr);
    // A query with result, executed; check ok with lastError().isEmpty().
    // Host: qrAtualiza
    std::unique_ptr<Sql::Query> runQuery(const QString &statement);

    // Host: TRATA_ERRO_BANCO
    bool handleDatabaseError(const QString &message);
    LockCheck lockCheck() const;

    // ConexaoPCASP: the checks before it connects (driver, PCASP database),
    // then the connection. False after the message was shown and the program
    // told to end. Each PCASP query opens it and closes it again.
    bool openPcasp(QString *connectionName);
    void closePcasp();
    QString pcaspDatabasePath() const;

private:
    void fatal(const QString &text);
    void prepareModuleTables();

    HostEnvironment m_env;
    UserDialogs &m_dialogs;
    DbSettings m_settings;
    QString m_connectionName;
    QString m_pcaspConnectionName;
    QString m_hostPath;
    QString m_clientLibrary;
    QString m_exercicio;
    QSqlRecord m_cliente;
    ModuleSchema::Report m_moduleTables;
};

// Texts of the start-up failures.
namespace HostDatabaseMessages {
QString caption();
QString driverMissing();
} // namespace HostDatabaseMessages
