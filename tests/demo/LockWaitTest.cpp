#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>

#include "DemoInstallation.h"
#include "ExportTestSupport.h"
#include "data/Connections.h"

namespace {

QStringList januaryArgs(const QString &installation)
{
    return QStringList{"--ini-dir", installation, "--month", "1", "--entity", "1", "--out", installation + "/saida",
                       "--on-question", "continue"}
           + cpfArguments();
}

} // namespace

// Rows another transaction keeps locked, met by the writes the run sends as
// one block (EXECUTE BLOCK): the bank fields check C17 fills in DESCON, and
// January's suppliers recorded in SAGRES_FORNECEDOR. Through the server, as
// at a town hall: left alone the run ends at its limit naming the table;
// Ctrl+C during the wait ends it at once. Nothing is changed or written.
TEST(LockWait, BlockWritesEndAtTheLimitOrAtCtrlC)
{
    QString output;
    ASSERT_TRUE(FirebirdServer::start(&output)) << output.toStdString();
    struct Case {
        const char *table;
        QString prepare; // committed before the run
        QString hold;    // left uncommitted by another connection while the run goes
    };
    TestDir dir;
    QString error;
    const QString demo = DemoInstallation::copyThroughServer(dir.file("demo"), &error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
    QDir().mkpath(demo + "/saida");
    const QString database = "localhost:" + demo + "/ARQ2014/ZELT2014.FDB";
    const DbSettings settings = DbSettings::fromEnvironment();
    Connections::Scoped holder("lockwait-holder", database, settings);
    Connections::Scoped monitor("lockwait-monitor", database, settings);
    ASSERT_TRUE(holder.isOpen()) << holder.error().toStdString();
    ASSERT_TRUE(monitor.isOpen()) << monitor.error().toStdString();

    // A supplier January's run records: the one a first run recorded.
    const CliResult first = runCli(januaryArgs(demo));
    ASSERT_EQ(first.exitCode, 1) << first.err.toStdString();
    const QString supplier = firstValue(monitor.db(), "SELECT MIN(CPFCNPJ) FROM SAGRES_FORNECEDOR WHERE REF = '01.2014'");
    ASSERT_FALSE(supplier.isEmpty());
    monitor.db().commit();

    // What the runs below must leave as it was.
    const auto hostState = [&] {
        QStringList rows;
        QSqlQuery q(monitor.db());
        for (const char *sql : {"SELECT CONTA, AGENCIA_XML, CONTA_XML FROM DESCON ORDER BY CONTA",
                                "SELECT CPFCNPJ, REF FROM SAGRES_FORNECEDOR ORDER BY CPFCNPJ",
                                "SELECT MES, EMPRESA, EXECUCAO FROM SAGRES_EXPORTACAO ORDER BY MES, EMPRESA"}) {
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            while (q.next())
                rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        }
        q.finish();
        monitor.db().commit();
        return rows;
    };
    // The suppliers first: the first run filled every account's fields, so
    // that case meets no block of C17.
    const QList<Case> cases = {
        {"SAGRES_FORNECEDOR", "DELETE FROM SAGRES_FORNECEDOR WHERE REF = '01.2014'",
         "INSERT INTO SAGRES_FORNECEDOR (CPFCNPJ, REF) VALUES ('" + supplier + "', '01.2014')"},
        {"DESCON", "UPDATE DESCON SET AGENCIA_XML = NULL", "UPDATE DESCON SET CONTA = CONTA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        {
            QSqlQuery q(monitor.db());
            ASSERT_TRUE(q.exec(c.prepare)) << q.lastError().text().toStdString();
            monitor.db().commit();
        }
        const QStringList before = hostState();
        for (const bool stop : {true, false}) {
            SCOPED_TRACE(stop ? "Ctrl+C" : "limit");
            QSqlDatabase lockDb = holder.db();
            ASSERT_TRUE(lockDb.transaction());
            QSqlQuery lock(lockDb);
            ASSERT_TRUE(lock.exec(c.hold)) << lock.lastError().text().toStdString();

            QProcess cli;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("SAGRES_LOCK_TIMEOUT", stop ? "120" : "2");
            cli.setProcessEnvironment(env);
            QElapsedTimer clock;
            clock.start();
            cli.start(QStringLiteral(SAGRES_CLI_PATH), januaryArgs(demo));
            ASSERT_TRUE(cli.waitForStarted());
            ASSERT_TRUE(waitFor([&] { return statementWaiting(monitor.db(), "EXECUTE BLOCK"); }, 60000))
                << cli.readAllStandardError().toStdString();
            if (stop) {
                clock.restart();
                ::kill(cli.processId(), SIGINT);
                EXPECT_TRUE(cli.waitForFinished(2000)) << "still waiting after the Ctrl+C";
                std::printf("%s: Ctrl+C to the end of the run: %lld ms\n", c.table, clock.elapsed());
            }
            if (cli.state() != QProcess::NotRunning) {
                ASSERT_TRUE(cli.waitForFinished(60000));
            }
            const qint64 took = clock.elapsed();
            const QString err = QString::fromUtf8(cli.readAllStandardError());
            if (stop) {
                EXPECT_EQ(cli.exitCode(), 4) << err.toStdString();
                EXPECT_TRUE(err.contains("Operação Cancelada pelo Usuário!")) << err.toStdString();
            } else {
                EXPECT_EQ(cli.exitCode(), 5) << err.toStdString();
                EXPECT_TRUE(err.contains(QString("A exportação esperou mais de 2 segundos por registros da tabela %1 "
                                                 "que outra transação mantém bloqueados")
                                             .arg(c.table)))
                    << err.toStdString();
                EXPECT_LT(took, 10000) << "the limit is 2 s";
                std::printf("%s: run ended by its 2 s limit after %lld ms\n", c.table, took);
            }
            ASSERT_TRUE(lockDb.rollback());
            // The host as it was: the run's changes were rolled back.
            EXPECT_EQ(hostState(), before);
        }
    }
}
