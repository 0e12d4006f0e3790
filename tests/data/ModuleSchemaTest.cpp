#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "ExportTestSupport.h"
#include "TestSupport.h"
#include "data/Connections.h"
#include "data/ModuleSchema.h"
#include "data/HostDatabase.h"

namespace {

const QString OldCreate = "CREATE TABLE SAGRES_EXPORTACAO (MES SMALLINT NOT NULL, EMPRESA VARCHAR(30) NOT NULL, "
                          "EXECUCAO VARCHAR(40), USUARIO VARCHAR(60), INICIO TIMESTAMP, "
                          "CONSTRAINT PK_SAGRES_EXPORTACAO PRIMARY KEY (MES, EMPRESA))";

// What a run needs of the module's tables: the version, and a lock row that
// a second one cannot duplicate.
void expectReady(const QString &database)
{
    Connections::Scoped c("schema-check", database, DbSettings::fromEnvironment());
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    EXPECT_EQ(ModuleSchema::notReadyMessage(c.db()), "");
    QString error;
    EXPECT_EQ(ModuleSchema::version(c.db(), &error), ModuleSchema::CurrentVersion) << error.toStdString();
    QSqlQuery q(c.db());
    EXPECT_TRUE(q.exec("INSERT INTO SAGRES_EXPORTACAO (MES, EMPRESA, EXECUCAO) VALUES (1, '1', 'x')"))
        << q.lastError().text().toStdString();
    EXPECT_FALSE(q.exec("INSERT INTO SAGRES_EXPORTACAO (MES, EMPRESA) VALUES (1, '1')"));
    EXPECT_TRUE(q.lastError().text().contains("PRIMARY or UNIQUE KEY")) << q.lastError().text().toStdString();
    EXPECT_TRUE(q.exec("DELETE FROM SAGRES_EXPORTACAO"));
}

ModuleSchema::Report prepareAlone(const QString &database)
{
    Connections::Scoped c("schema-prepare", database, DbSettings::fromEnvironment());
    EXPECT_TRUE(c.isOpen()) << c.error().toStdString();
    return c.isOpen() ? ModuleSchema::prepare(c.db(), 5) : ModuleSchema::Report();
}

// A process of its own for a killed program: the engine keeps process-shared
// locks in its lock folder, and one held by a killed process would stay held
// for every later process of the machine.
QProcessEnvironment privateLocks(const QString &folder)
{
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD_LOCK", folder);
    return env;
}

// A host as the suite leaves it, without the module's tables, and its
// database kept aside to start each round from.
struct FreshHost {
    TestDir dir;
    TestHost host{dir};
    QString pristine = dir.file("pristine.fdb");

    FreshHost()
    {
        TestDatabase::exec(host.hostDb, "INSERT INTO CADCLI (MEXER, EST) VALUES ('2014', 'RR');");
        EXPECT_TRUE(QFile::copy(host.hostDb, pristine));
    }
    // The database as it was, at path.
    bool restore(const QString &path) const
    {
        QFile::remove(path);
        return QFile::copy(pristine, path) && QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
    }
};

} // namespace

// The start of the program makes the module's tables once; later starts find
// them and change nothing. A host where an earlier version of the program made
// the export table inside a run gets only its version recorded.
TEST(ModuleSchema, MadeAtStartOnceAndFoundAfterwards)
{
    struct Case {
        const char *name;
        QString before;
        QStringList firstStart;
    };
    const QStringList version2 = {
        "Tabela SAGRES_PENDENCIA criada.",
        "Chave primária de SAGRES_PENDENCIA criada.",
        "Índice IX_SAGRES_PENDENCIA_MES de SAGRES_PENDENCIA criado.",
        "Tabela SAGRES_PENDENCIA_JUSTIFICADA criada.",
        "Chave primária de SAGRES_PENDENCIA_JUSTIFICADA criada.",
        "Versão 2 das tabelas do módulo registrada em SAGRES_ESQUEMA.",
    };
    const QList<Case> cases = {
        {"new host", "",
         QStringList{"Tabela SAGRES_ESQUEMA criada.", "Tabela SAGRES_EXPORTACAO criada.",
                     "Chave primária de SAGRES_EXPORTACAO criada.",
                     "Versão 1 das tabelas do módulo registrada em SAGRES_ESQUEMA."}
             + version2},
        {"table made by an earlier version", OldCreate + ";",
         QStringList{"Tabela SAGRES_ESQUEMA criada.", "Versão 1 das tabelas do módulo registrada em SAGRES_ESQUEMA."}
             + version2},
        {"host at version 1",
         OldCreate + ";\nCREATE TABLE SAGRES_ESQUEMA (VERSAO INTEGER NOT NULL, APLICADA TIMESTAMP, "
                     "PROGRAMA VARCHAR(60));",
         version2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        TestHost host(dir);
        TestDatabase::exec(host.hostDb, "INSERT INTO CADCLI (MEXER, EST) VALUES ('2014', 'RR');");
        if (!c.before.isEmpty()) {
            TestDatabase::exec(host.hostDb, c.before);
            TestDatabase::exec(host.hostDb, "INSERT INTO SAGRES_EXPORTACAO (MES, EMPRESA) VALUES (3, '1');");
            if (c.before.contains("SAGRES_ESQUEMA"))
                TestDatabase::exec(host.hostDb, "INSERT INTO SAGRES_ESQUEMA (VERSAO) VALUES (1);");
        }
        for (int start = 0; start < 2; ++start) {
            ScriptedDialogs dialogs;
            HostDatabase dm(host.env, dialogs);
            ASSERT_TRUE(dm.create()) << dialogs.texts().join("\n").toStdString();
            EXPECT_TRUE(dialogs.calls.isEmpty()) << dialogs.texts().join("\n").toStdString();
            EXPECT_TRUE(dm.moduleTables().ok);
            EXPECT_EQ(dm.moduleTables().done, start == 0 ? c.firstStart : QStringList());
            EXPECT_EQ(dm.moduleTables().before,
                      start > 0 ? ModuleSchema::CurrentVersion : QString(c.name) == "host at version 1" ? 1 : 0);
            EXPECT_EQ(dm.moduleTables().after, ModuleSchema::CurrentVersion);
        }
        if (!c.before.isEmpty()) {
            // The earlier program's record stays.
            EXPECT_EQ(firstValue(Connections::Scoped("rows", host.hostDb, DbSettings::fromEnvironment()).db(),
                                 "SELECT COUNT(*) FROM SAGRES_EXPORTACAO"),
                      "1");
        }
        expectReady(host.hostDb);
    }
}

// The step killed (SIGKILL) right after any of its statements was sent, while
// the engine executes or commits it: the next start finishes the step.
TEST(ModuleSchema, KilledAtAnyStatementTheNextStartFinishesIt)
{
    FreshHost fresh;
    const TestDir &dir = fresh.dir;
    const TestHost &raw = fresh.host;

    // The statements the step sends, each committed on its own.
    const int statements = 10;
    int partial = 0;
    for (int round = 0; round < 20; ++round) {
        const int target = round % statements + 1;
        SCOPED_TRACE(QString("round %1, killed after statement %2").arg(round).arg(target).toStdString());
        ASSERT_TRUE(fresh.restore(raw.hostDb));

        QProcess cli;
        QProcessEnvironment env = privateLocks(dir.file(QString("locks-%1").arg(round)));
        env.insert("SAGRES_SQL_TRACE", "1");
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(SAGRES_CLI_PATH), {"--ini-dir", raw.programFolder, "--prepare-host"});
        ASSERT_TRUE(cli.waitForStarted());
        QByteArray trace;
        const bool reached = waitFor([&] {
            trace += cli.readAllStandardError();
            return trace.count(" own] ") >= target || cli.state() != QProcess::Running;
        }, 60000);
        ASSERT_TRUE(reached);
        // Somewhere in the statement's execution or its commit.
        QThread::usleep(QRandomGenerator::global()->bounded(40000u));
        if (cli.state() == QProcess::Running)
            ::kill(cli.processId(), SIGKILL);
        ASSERT_TRUE(cli.waitForFinished(60000));

        const ModuleSchema::Report next = prepareAlone(raw.hostDb);
        ASSERT_TRUE(next.ok) << next.error.toStdString();
        EXPECT_EQ(next.after, ModuleSchema::CurrentVersion);
        if (next.before < ModuleSchema::CurrentVersion)
            ++partial;
        expectReady(raw.hostDb);
    }
    std::printf("%d of 20 interrupted steps were finished by the next start\n", partial);
    EXPECT_GT(partial, 0);
}

// A program killed while the engine committed a new table with its key can
// leave the table's internal number half used: the table is unknown, and a
// table made again under that number can never get an index, nor always
// knows its columns (the earlier version of the program then failed every
// run with "Table unknown"). The step recognises it, makes the empty table
// anew and gets its key.
TEST(ModuleSchema, AnIndexLeftHalfMadeByAKilledCreateIsRepaired)
{
    FreshHost fresh;
    const TestDir &dir = fresh.dir;
    const auto killer = [&](const QString &database, long microseconds, const QString &locks) {
        QProcess p;
        p.setProcessEnvironment(privateLocks(locks));
        p.start(QStringLiteral(SAGRES_COMMIT_KILLER_PATH), {database, OldCreate, QString::number(microseconds)});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLong();
    };
    // How long the statement and its commit take here, to aim the kills.
    const QString timing = dir.file("timing.fdb");
    ASSERT_TRUE(fresh.restore(timing));
    const long took = killer(timing, -1, dir.file("locks-timing"));
    ASSERT_GT(took, 0);

    int repaired = 0, attempts = 0;
    for (; attempts < 60 && repaired < 2; ++attempts) {
        SCOPED_TRACE(QString("attempt %1").arg(attempts).toStdString());
        const QString copy = dir.file(QString("host-%1.fdb").arg(attempts));
        ASSERT_TRUE(fresh.restore(copy));
        killer(copy, long(QRandomGenerator::global()->bounded(quint32(took + took / 4))),
               dir.file(QString("locks-%1").arg(attempts)));
        const ModuleSchema::Report r = prepareAlone(copy);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The half-used number goes to the first table the step makes.
        if (!r.done.filter("removida: uma interrupção anterior deixou sua definição pela metade.").isEmpty())
            ++repaired;
        expectReady(copy);
        QFile::remove(copy);
    }
    std::printf("%d half-used table numbers repaired in %d kills (statement and commit: %ld us)\n", repaired, attempts,
                took);
    EXPECT_GT(repaired, 0);
}
