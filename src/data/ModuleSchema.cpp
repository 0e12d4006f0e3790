/*
 * Brings the module's own tables in the host database up to CurrentVersion, and later tells
 * whether they are there. prepare() reads the highest number in the version table, then runs each
 * version step above it in order. Each step checks the catalog before it creates a table, key or
 * index, and the version is recorded after its step succeeds. Every DDL statement is committed on
 * its own through Firebird::executeCommitted with the lock timeout; a Step carries that setting,
 * the Report being filled and the failure met. A failure that looks like another workstation doing
 * the same work sends prepare() round again, up to five passes.
 */
#include "data/ModuleSchema.h"

#include <QThread>

#include <algorithm>

#include "config/LaunchContract.h"
#include "data/DatabaseFailure.h"
#include "data/FirebirdTransactions.h"
#include "data/Sql.h"

namespace ModuleSchema {

namespace {

const QString CR = QStringLiteral("\r");

// A helper that fails fills failed and engineText before returning false; prepare() and
// failureMessage() read them.
struct Step {
    QSqlDatabase db;
    // Lock timeout, in seconds, for each committed statement.
    int seconds;
    Report *report;
    QString failed;    // what could not be done, with the engine's text
    QString engineText;
};

// One answer of a query of its own, so that its transaction ends before the
// next statement (a DROP waits for no reader).
QVariant single(const QSqlDatabase &db, const QString &statement, QString *error)
{
    Sql::Query q(db);
    if (!q.exec(statement) || !q.next()) {
        if (error)
            *error = q.lastError().isEmpty() ? QStringLiteral("sem resposta") : q.lastError();
        return QVariant();
    }
    return q.value(0);
}

bool count(Step &s, const QString &statement, int *n)
{
    QString error;
    const QVariant v = single(s.db, statement, &error);
    if (!v.isValid()) {
        s.failed = QStringLiteral("Leitura do catálogo do banco de dados");
        s.engineText = error;
        return false;
    }
    *n = v.toInt();
    return true;
}

// Commits on its own, so a DDL made here is visible to the next catalog read and is not undone by
// a later failure.
bool execute(Step &s, const QString &statement, const QString &what)
{
    QString error;
    if (Firebird::executeCommitted(s.db, statement, s.seconds, &error))
        return true;
    s.failed = what;
    s.engineText = error;
    return false;
}

bool tableExists(Step &s, const QString &table, bool *exists)
{
    int n = 0;
    if (!count(s, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ") + Sql::quote(table),
               &n))
        return false;
    *exists = n > 0;
    return true;
}

struct Table {
    QString name;
    QString columns; // as CREATE TABLE takes them, without constraints
    QString names;   // the columns' names, to read them back
};

bool hasRows(Step &s, const QString &table, bool *rows)
{
    QString error;
    // FIRST 1 inside the subquery keeps the count at 0 or 1 without reading the whole table.
    const QVariant n =
        single(s.db, QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST 1 1 AS X FROM ") + table + QLatin1Char(')'), &error);
    if (n.isValid()) {
        *rows = n.toInt() > 0;
        return true;
    }
    // A table the engine cannot even read holds nothing that could be read.
    if (error.contains(QLatin1String("is not defined"), Qt::CaseInsensitive)) {
        *rows = false;
        return true;
    }
    s.failed = QStringLiteral("Leitura da tabela ") + table;
    s.engineText = error;
    return false;
}

// Drops a table of ours that an interruption left unusable and that holds no
// row, so that it is made anew under a new internal number.
bool dropBroken(Step &s, const QString &table, const QString &why)
{
    bool rows = true;
    if (!hasRows(s, table, &rows))
        return false;
    if (rows) {
        // failureMessage() looks for this text ("já tem registros") to advise a restore; change
        // both together.
        s.failed = QStringLiteral("A tabela %1 (já tem registros e não pode ser refeita)").arg(table);
        s.engineText = why;
        return false;
    }
    if (!execute(s, QStringLiteral("DROP TABLE ") + table, QStringLiteral("Remoção da tabela ") + table))
        return false;
    s.report->done << QStringLiteral("Tabela %1 removida: uma interrupção anterior deixou sua definição pela metade.")
                          .arg(table);
    return true;
}

// A process killed while the engine committed a new table can leave that
// table's internal number half used: a table made again under it may not
// know its own columns, and can never get an index. So each table is read
// back after it is made, and an empty one that fails is made anew.
bool ensureTable(Step &s, const Table &t)
{
    // At most three create-and-check rounds; if every read-back fails with an unknown name, the
    // table is reported as not created.
    for (int round = 0; round < 3; ++round) {
        bool exists = false;
        if (!tableExists(s, t.name, &exists))
            return false;
        if (!exists) {
            if (!execute(s, QStringLiteral("CREATE TABLE ") + t.name + QStringLiteral(" (") + t.columns + QLatin1Char(')'),
                         QStringLiteral("Criação da tabela ") + t.name))
                return false;
            s.report->done << QStringLiteral("Tabela %1 criada.").arg(t.name);
        }
        QString why;
        {
            // Its transaction ends before a DROP may follow.
            Sql::Query q(s.db);
            // Naming every column reads back the definition without fetching rows; a table that
            // does not know a column answers with an "unknown" error.
            if (q.exec(QStringLiteral("SELECT FIRST 0 ") + t.names + QStringLiteral(" FROM ") + t.name))
                return true;
            why = q.lastError();
        }
        // Any other error stops the step with that text; only an unknown-name answer leads to
        // dropping and remaking the table.
        if (!why.contains(QLatin1String("unknown"), Qt::CaseInsensitive)) {
            s.failed = QStringLiteral("Leitura da tabela ") + t.name;
            s.engineText = why;
            return false;
        }
        if (!dropBroken(s, t.name, why))
            return false;
    }
    s.failed = QStringLiteral("Criação da tabela ") + t.name;
    return false;
}

// The key is added apart from the table, and an empty table on which no
// index can be built (see ensureTable()) is made anew.
bool ensurePrimaryKey(Step &s, const Table &t, const QString &constraint, const QString &keyColumns)
{
    // Any primary key already on the table counts as done; its columns are not compared.
    for (int round = 0; round < 3; ++round) {
        int keys = 0;
        if (!count(s, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ")
                          + Sql::quote(t.name) + QStringLiteral(" AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                   &keys))
            return false;
        if (keys > 0)
            return true;
        if (execute(s,
                    QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(t.name, constraint, keyColumns),
                    QStringLiteral("Criação da chave primária da tabela ") + t.name)) {
            s.report->done << QStringLiteral("Chave primária de %1 criada.").arg(t.name);
            return true;
        }
        // Only a failure to build the index leads to remaking the table, which dropBroken()
        // refuses once the table holds rows; other errors keep execute()'s text.
        if (!s.engineText.contains(QLatin1String("cannot create index"), Qt::CaseInsensitive))
            return false;
        // ensureTable() leaves the table remade without its key, and the next round adds the key.
        if (!dropBroken(s, t.name, s.engineText) || !ensureTable(s, t))
            return false;
    }
    s.failed = QStringLiteral("Criação da chave primária da tabela ") + t.name;
    return false;
}

const Table &versionTableDefinition()
{
    // Built once and kept; the read-back list must name the same columns as the definition.
    static const Table t{versionTable(), QStringLiteral("VERSAO INTEGER NOT NULL, APLICADA TIMESTAMP, PROGRAMA VARCHAR(60)"),
                         QStringLiteral("VERSAO, APLICADA, PROGRAMA")};
    return t;
}

bool version1(Step &s)
{
    static const Table exports{exportTable(),
                               QStringLiteral("MES SMALLINT NOT NULL, EMPRESA VARCHAR(30) NOT NULL, EXECUCAO VARCHAR(40), "
                                              "USUARIO VARCHAR(60), INICIO TIMESTAMP"),
                               QStringLiteral("MES, EMPRESA, EXECUCAO, USUARIO, INICIO")};
    // The key allows one row per month and company pair.
    return ensureTable(s, exports)
           && ensurePrimaryKey(s, exports, QStringLiteral("PK_SAGRES_EXPORTACAO"), QStringLiteral("MES, EMPRESA"));
}

// An index of ours, made apart from its table so that a cut step finishes it.
bool ensureIndex(Step &s, const QString &table, const QString &index, const QString &columns)
{
    int found = 0;
    // Looked up by index name alone, whatever its table.
    if (!count(s, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ") + Sql::quote(index), &found))
        return false;
    if (found > 0)
        return true;
    if (!execute(s, QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, table, columns),
                 QStringLiteral("Criação do índice %1 da tabela %2").arg(index, table)))
        return false;
    s.report->done << QStringLiteral("Índice %1 de %2 criado.").arg(index, table);
    return true;
}

// The findings of every run (never deleted) and the users' justifications.
// Texts are UTF8 whatever the host's character set: host text is stored as it came.
bool version2(Step &s)
{
    static const Table findings{
        pendenciaTable(),
        QStringLiteral("EXECUCAO VARCHAR(40) NOT NULL, ORDEM INTEGER NOT NULL, MES SMALLINT NOT NULL, "
                       "EMPRESA VARCHAR(30) NOT NULL, REGISTRADA TIMESTAMP, USUARIO VARCHAR(60) CHARACTER SET UTF8, "
                       "ESTADO VARCHAR(10), JUSTIFICADA CHAR(1), IDENTIDADE VARCHAR(40), CODIGO VARCHAR(40), "
                       "GRAVIDADE VARCHAR(20) CHARACTER SET UTF8, ORIGEM VARCHAR(20) CHARACTER SET UTF8, "
                       "TABELA VARCHAR(31), COLUNAS VARCHAR(200), VALORES VARCHAR(400) CHARACTER SET UTF8, "
                       "ARQUIVO VARCHAR(60), LINHA INTEGER, CAMINHO VARCHAR(400) CHARACTER SET UTF8, "
                       "VALOR VARCHAR(400) CHARACTER SET UTF8, MENSAGEM VARCHAR(1000) CHARACTER SET UTF8, "
                       "CORRECAO VARCHAR(1000) CHARACTER SET UTF8"),
        QStringLiteral("EXECUCAO, ORDEM, MES, EMPRESA, REGISTRADA, USUARIO, ESTADO, JUSTIFICADA, IDENTIDADE, CODIGO, "
                       "GRAVIDADE, ORIGEM, TABELA, COLUNAS, VALORES, ARQUIVO, LINHA, CAMINHO, VALOR, MENSAGEM, "
                       "CORRECAO")};
    static const Table justified{
        pendenciaJustificationTable(),
        QStringLiteral("EMPRESA VARCHAR(30) NOT NULL, IDENTIDADE VARCHAR(40) NOT NULL, QUANDO TIMESTAMP NOT NULL, "
                       "IMPRESSAO VARCHAR(40), NOTA VARCHAR(1000) CHARACTER SET UTF8, "
                       "USUARIO VARCHAR(60) CHARACTER SET UTF8, ATIVA CHAR(1)"),
        QStringLiteral("EMPRESA, IDENTIDADE, QUANDO, IMPRESSAO, NOTA, USUARIO, ATIVA")};
    // A key or index is added only after its table has been checked, and the chain stops at the
    // first failure, leaving the rest for a later run.
    return ensureTable(s, findings)
           && ensurePrimaryKey(s, findings, QStringLiteral("PK_SAGRES_PENDENCIA"), QStringLiteral("EXECUCAO, ORDEM"))
           && ensureIndex(s, findings.name, QStringLiteral("IX_SAGRES_PENDENCIA_MES"), QStringLiteral("MES, EMPRESA"))
           && ensureTable(s, justified)
           && ensurePrimaryKey(s, justified, QStringLiteral("PK_SAGRES_PENDENCIA_JUSTIFICADA"),
                               QStringLiteral("EMPRESA, IDENTIDADE, QUANDO"));
}

// A step number and the function that makes its objects; prepare() applies them in array order, so
// the numbers must ascend.
struct Version {
    int number;
    bool (*apply)(Step &);
};

// Each version ensures its objects exist, checking before it makes any, so
// that a step cut anywhere is finished by the next one.
const Version Versions[] = {
    {1, version1},
    {2, version2},
};

bool recordVersion(Step &s, int number)
{
    // One row per applied version; version() reads only MAX(VERSAO), so a second row for the same
    // number from another workstation changes nothing.
    if (!execute(s,
                 QStringLiteral("INSERT INTO %1 (VERSAO, APLICADA, PROGRAMA) VALUES (%2, CURRENT_TIMESTAMP, %3)")
                     .arg(versionTable())
                     .arg(number)
                     .arg(Sql::quote(QStringLiteral("sagres-rr2014 ") + LaunchContract::programVersion())),
                 QStringLiteral("Registro da versão %1 das tabelas do módulo").arg(number)))
        return false;
    s.report->done << QStringLiteral("Versão %1 das tabelas do módulo registrada em %2.").arg(number).arg(versionTable());
    return true;
}

bool isConflict(const QString &engineText)
{
    // Besides lock answers, "already exists" and key violations are read as another workstation
    // having made or recorded the same object first; the next pass then finds its work.
    for (const char *sign : {"lock conflict", "lock time-out", "deadlock", "update conflicts", "already exists",
                             "violation of PRIMARY or UNIQUE KEY", "object in use", "is in use"})
        if (engineText.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

QString failureMessage(const QSqlDatabase &db, const Report &report, const Step &s)
{
    // Names the database, the version found before the start and the one needed, then what failed
    // and the engine's text.
    QString text = QStringLiteral("Não foi possível preparar as tabelas do módulo no banco de dados %1 (versão %2, "
                                  "necessária %3).")
                       .arg(db.databaseName())
                       .arg(report.before)
                       .arg(CurrentVersion)
                   + CR + s.failed + (s.engineText.isEmpty() ? QString() : QStringLiteral(": ") + s.engineText) + CR;
    // Checked in this order: damage, missing rights, a concurrent workstation, a non-empty
    // half-made table, then the general advice; the first that matches decides.
    if (DatabaseFailure::classify(s.engineText) == DatabaseFailure::Cause::Damaged)
        return text + QStringLiteral("O arquivo do banco de dados está danificado. Restaure a cópia de segurança mais "
                                     "recente ou peça ao responsável pelo servidor que o verifique (gfix -v -full).");
    if (s.engineText.contains(QLatin1String("no permission"), Qt::CaseInsensitive))
        return text + QStringLiteral("O usuário do banco de dados não pode criar tabelas. Peça ao responsável pelo "
                                     "banco que execute \"sagres-export --prepare-host\" com o usuário dono do banco "
                                     "(ou SYSDBA).");
    if (isConflict(s.engineText))
        return text + QStringLiteral("Outra estação de trabalho altera as mesmas tabelas agora. Aguarde e abra o "
                                     "módulo novamente.");
    // Matches the text dropBroken() puts in failed.
    if (s.failed.contains(QStringLiteral("já tem registros")))
        return text + QStringLiteral("Uma interrupção anterior deixou a definição da tabela pela metade. Uma cópia de "
                                     "segurança restaurada (gbak) refaz as tabelas e os índices do banco; depois abra o "
                                     "módulo novamente.");
    return text + QStringLiteral("Corrija a causa e abra o módulo novamente, ou execute \"sagres-export "
                                 "--prepare-host\".");
}

} // namespace

// The names are upper case, so the catalog lookups by exact name find them.
QString versionTable()
{
    return QStringLiteral("SAGRES_ESQUEMA");
}

QString exportTable()
{
    return QStringLiteral("SAGRES_EXPORTACAO");
}

QString pendenciaTable()
{
    return QStringLiteral("SAGRES_PENDENCIA");
}

QString pendenciaJustificationTable()
{
    return QStringLiteral("SAGRES_PENDENCIA_JUSTIFICADA");
}

int version(const QSqlDatabase &db, QString *error)
{
    Sql::Query q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(VERSAO) FROM ") + versionTable())) {
        const QString text = q.lastError();
        // The table comes with the first version.
        if (text.contains(QLatin1String("Table unknown"), Qt::CaseInsensitive))
            return 0;
        if (error)
            *error = text;
        return -1;
    }
    // MAX over an empty table gives NULL, read as 0; the -1 above means the version could not be
    // read.
    return q.next() ? q.value(0).toInt() : 0;
}

Report prepare(const QSqlDatabase &db, int lockTimeoutSeconds)
{
    Report report;
    Step s{db, lockTimeoutSeconds, &report, QString(), QString()};
    // Up to five passes; only a conflict answer leads to another one, after a 200 ms pause.
    for (int pass = 0; pass < 5; ++pass) {
        // Each pass starts without the previous failure, but report.done keeps the work of earlier
        // passes.
        s.failed.clear();
        s.engineText.clear();
        QString error;
        const int found = version(db, &error);
        if (found < 0) {
            s.failed = QStringLiteral("Leitura da versão das tabelas do módulo");
            s.engineText = error;
            break;
        }
        // before keeps the first pass's reading; after follows each version recorded.
        if (pass == 0)
            report.before = found;
        report.after = found;
        // A database already at or beyond the needed version is left untouched.
        if (found >= CurrentVersion) {
            report.ok = true;
            return report;
        }
        // The version table is checked first, since version1 does not make it and recordVersion()
        // needs it.
        bool done = ensureTable(s, versionTableDefinition());
        for (const Version &v : Versions) {
            // Versions already recorded are skipped, and after the first failure done stays false,
            // so no later version runs. With 1 found and CurrentVersion 2, only version2 runs and
            // after becomes 2.
            if (!done || v.number <= found)
                continue;
            done = v.apply(s) && recordVersion(s, v.number);
            if (done)
                report.after = v.number;
        }
        if (done) {
            report.ok = true;
            return report;
        }
        // Another workstation making the same objects: what it made is found
        // on the next pass.
        if (!isConflict(s.engineText))
            break;
        QThread::msleep(200);
    }
    // Reached when the version cannot be read, when a failure is not a conflict, or when all five
    // passes met conflicts; ok stays false.
    report.error = failureMessage(db, report, s);
    return report;
}

QString notReadyMessage(const QSqlDatabase &db)
{
    QString error;
    const int found = version(db, &error);
    // Empty text means the tables are at CurrentVersion or later.
    if (found >= CurrentVersion)
        return QString();
    // Only an unreadable version with a damaged-database answer gets the damage message. A missing
    // or older version gets the not-ready text, which shows -1 as 0 with the engine's text
    // appended.
    if (found < 0 && DatabaseFailure::classify(error) == DatabaseFailure::Cause::Damaged)
        return DatabaseFailure::damagedMessage(db.databaseName(), error);
    return QStringLiteral("As tabelas do módulo no banco de dados %1 não estão preparadas (versão %2, necessária %3)%4."
                          "\rFeche e abra o módulo novamente (a preparação é feita ao abrir), ou execute "
                          "\"sagres-export --prepare-host\"; a mensagem mostrada então diz o que impede a preparação.")
        .arg(db.databaseName())
        .arg(std::max(found, 0))
        .arg(CurrentVersion)
        .arg(found < 0 ? QStringLiteral(": ") + error : QString());
}

} // namespace ModuleSchema
