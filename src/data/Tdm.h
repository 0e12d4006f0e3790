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

class IPCASP;
class UserDialogs;

// Opens and closes a test connection to dbFile in the folder of the resolver
// code made from code by turning its first "D" into "B"; false on any failure.
// *error gets the engine's answer; it stays empty (no error type) when the
// folder itself cannot be resolved.
bool TESTA_BASE(const HostEnvironment &env, const DbSettings &settings, const QString &dbFile,
                const QString &code, QSqlError *error = nullptr);

// The main data module: owns the host connection Conexao, the per-query PCASP
// connection, the client row, the shared statements and register sets, and
// the translation of database errors. Created first, lives for the whole run.
class Tdm {
public:
    Tdm(const HostEnvironment &env, UserDialogs &dialogs, const DbSettings &settings = DbSettings::fromEnvironment());
    ~Tdm();
    Tdm(const Tdm &) = delete;
    Tdm &operator=(const Tdm &) = delete;

    // Checks, connects Conexao and opens qrCliente, then brings the module's
    // own tables up to date (a failure there is shown, and ends only the
    // exports). False when the program must end: the message has been shown
    // and dialogs.endProgram() called.
    bool create();
    // What the start-up did to the module's tables.
    const ModuleSchema::Report &moduleTables() const { return m_moduleTables; }

    const HostEnvironment &environment() const { return m_env; }
    const DbSettings &settings() const { return m_settings; }
    UserDialogs &dialogs() const { return m_dialogs; }

    QSqlDatabase Conexao() const;
    QString hostDatabasePath() const { return m_hostPath; }
    // Value of the DLL key as read at start; Qt's driver binds the client
    // library itself, so this is only reported.
    QString clientLibrary() const { return m_clientLibrary; }

    // qrCliente: the single CADCLI row, read at creation; reopenCliente() reads it again.
    const QSqlRecord &qrCliente() const { return m_cliente; }
    QVariant cliente(const QString &field) const;
    bool reopenCliente();
    // Exercise year: MEXER of the client row (empty when MEXER is NULL or
    // empty), or Ano of the INI until the row is read.
    QString exercicio() const { return m_exercicio; }

    // qrAux: a command without result. On failure *error holds the database message.
    bool qrAux(const QString &statement, QString *error = nullptr);
    // qrAtualiza: a query with result, executed; check ok with lastError().isEmpty().
    std::unique_ptr<Sql::Query> qrAtualiza(const QString &statement);

    bool TRATA_ERRO_BANCO(const QString &message);
    LockCheck lockCheck() const;

    // Shared sets, created on first use over Conexao.
    RowSet &cdsAGENTE();
    RowSet &cdsGESTOR();
    RowSet &cdsORDENADOR();
    RowSet &cdsAUX();
    RowSet &CdsEntidade();
    RowSet &cdsCONCILIA();
    RowSet &cdsFORNECEDOR();

    // ConexaoPCASP: the checks before it connects (driver, PCASP database),
    // then the connection. False after the message was shown and the program
    // told to end. Each PCASP query opens it and closes it again.
    bool openPcasp(QString *connectionName);
    void closePcasp();
    QString pcaspDatabasePath() const;

    // PCASP_OBJ: the PCASP engine, created at its first use from the client's
    // state (EST) and exercise year and kept for the life of the module. Null
    // when it cannot be created: the message has been shown and the program
    // told to end.
    std::shared_ptr<IPCASP> PCASP_OBJ();

private:
    void fatal(const QString &text);
    void prepareModuleTables();
    void wireRegisterSet(RowSet &set);

    HostEnvironment m_env;
    UserDialogs &m_dialogs;
    DbSettings m_settings;
    QString m_connectionName;
    QString m_pcaspConnectionName;
    QString m_hostPath;
    QString m_clientLibrary;
    QString m_exercicio;
    QSqlRecord m_cliente;
    std::shared_ptr<IPCASP> m_pcasp;
    ModuleSchema::Report m_moduleTables;
    std::unique_ptr<RowSet> m_agente, m_gestor, m_ordenador, m_aux, m_entidade, m_concilia, m_fornecedor;
};

// Texts of the start-up failures.
namespace TdmMessages {
QString caption();
QString driverMissing();
} // namespace TdmMessages
